#include "app/MessageBoxes.h"

#include "app/BusyCursor.h"
#include "app/TestHook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {
TestHook<void(QMessageBox&)>& boxHook() {
    static TestHook<void(QMessageBox&)> h("SetBoxHook");
    return h;
}

// Texts may come from outside (device names, system messages): never read them as markup.
void setPlainText(QMessageBox& box, const QString& caption, const QString& text) {
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setWindowModality(Qt::ApplicationModal);
}

bool& atOnce() {
    static bool a = false;
    return a;
}

// Shows the box, or hands it to the tests' hook; at the session's end it is not shown at all.
void run(QMessageBox& box) {
    if (atOnce() && !boxHook().isSet())
        return;
    const AskingCursor pointer;
    if (const BoxHook answer = boxHook().take())
        answer(box);
    else
        box.exec();
}

} // namespace

void AnswerBoxesAtOnce(bool answer) {
    atOnce() = answer;
}

void AnswerOpenBoxes() {
    // Innermost first: an outer box's loop returns only once the inner one has.
    QList<QPointer<QDialog>> open;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            open.prepend(dialog);
    }
    for (const QPointer<QDialog>& dialog : open) {
        if (!dialog)
            continue;
        auto* box = qobject_cast<QMessageBox*>(dialog.data());
        QAbstractButton* answer = box ? box->defaultButton() : nullptr;
        if (box && !answer && box->buttons().size() == 1)
            answer = box->buttons().constFirst();
        if (answer)
            answer->click();
        else
            dialog->reject();
    }
}

void SetBoxHook(BoxHook h) {
    boxHook().set(std::move(h));
}

void ClearEveryBox() {
    BoxHook held = boxHook().take();
    if (held && !held.target<EveryBox>())
        boxHook().set(std::move(held));
}

void EveryBox::operator()(QMessageBox& box) const {
    SetBoxHook(*this); // before the answer, which may show a box of its own
    answer(box);
}

void ShowBox(BoxKind kind, const QString& caption, const QString& text, const QString& details) {
    QMessageBox box(QApplication::activeWindow());
    setPlainText(box, caption, text);
    if (!details.isEmpty()) {
        box.setInformativeText(details);
        // The box reads its informative text as markup where it looks like some.
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setTextFormat(Qt::PlainText);
    }
    box.setIcon(kind == BoxKind::DefaultError ? QMessageBox::Critical
                : kind == BoxKind::Report     ? QMessageBox::Information
                                              : QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    run(box);
}

QMessageBox::StandardButton AskBox(const QString& caption, const QString& text,
                                   QMessageBox::StandardButtons buttons,
                                   QMessageBox::StandardButton defaultButton,
                                   QMessageBox::StandardButton escapeButton) {
    QMessageBox box(QApplication::activeWindow());
    setPlainText(box, caption, text);
    box.setIcon(QMessageBox::Warning);
    box.setStandardButtons(buttons);
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(escapeButton);
    run(box);
    QAbstractButton* const clicked = box.clickedButton();
    return clicked ? box.standardButton(clicked) : escapeButton;
}
