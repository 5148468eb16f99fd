#include "MessageBoxes.h"

#include "BusyCursor.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

namespace {
BoxHook& hook() {
    static BoxHook h;
    return h;
}
} // namespace

void SetBoxHook(BoxHook h) {
    hook() = std::move(h);
}

void ShowBox(BoxKind kind, const QString& caption, const QString& text, const QString& details) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    // Texts may come from outside (device names, system messages): never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    if (!details.isEmpty()) {
        box.setInformativeText(details);
        // The box reads its informative text as markup where it looks like some.
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setTextFormat(Qt::PlainText);
    }
    box.setIcon(kind == BoxKind::DefaultError ? QMessageBox::Critical : QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    const AskingCursor pointer;
    if (hook())
        hook()(box);
    else
        box.exec();
}

void ShowNotice(const QString& text) {
    ShowBox(BoxKind::Notice, QStringLiteral("Error"), text);
}
