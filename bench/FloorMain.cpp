// korvu-bench-floor: the floor for start-up time and memory. A bare Qt window with the same
// controls as the commander's window, in the same places, and nothing else: no port, no
// settings file, no fonts or styles of its own, no reactions.

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>

namespace {

void addButton(QWidget* parent, const char* caption, int left, int top) {
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setGeometry(left, top, 75, 25);
}

void addLabel(QWidget* parent, const char* caption, int left, int top) {
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->move(left, top);
}

QGroupBox* addGroupBox(QWidget* parent, const char* caption, int left, int top, int width,
                       int height) {
    auto* box = new QGroupBox(QString::fromLatin1(caption), parent);
    box->setGeometry(left, top, width, height);
    return box;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor"));
    window.resize(411, 428);

    QGroupBox* uart = addGroupBox(&window, "UART", 24, 24, 121, 113);
    addButton(uart, "Settings", 22, 24);
    addButton(uart, "Open", 22, 64);

    QGroupBox* korvu = addGroupBox(&window, "Korvu", 24, 168, 121, 241);
    addButton(korvu, "Connect", 22, 24);
    addButton(korvu, "Read", 22, 64);
    addButton(korvu, "Write", 22, 104);
    addLabel(korvu, "PC:", 22, 152);
    addLabel(korvu, "", 45, 152);
    addButton(korvu, "Disconnect", 22, 185);
    addLabel(korvu, "Vers.:", 22, 216);
    addLabel(korvu, "", 55, 216);

    QGroupBox* program = addGroupBox(&window, "Program", 168, 24, 217, 385);
    addButton(program, "Save", 22, 24);
    addButton(program, "Load", 120, 24);
    addButton(program, "Clear", 22, 64);
    addButton(program, "ASM", 120, 64);
    auto* grid = new QTableWidget(101, 3, program);
    grid->setGeometry(3, 125, 217, 257);

    window.show();
    return app.exec();
}
