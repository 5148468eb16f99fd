#include "MessageBoxes.h"

#include "BusyCursor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {
BoxHook& hook() {
    static BoxHook h;
    return h;
}

bool& atOnce() {
    static bool a = false;
    return a;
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
    if (atOnce() && !hook())
        return;
    const AskingCursor pointer;
    if (hook())
        hook()(box);
    else
        box.exec();
}

void ShowNotice(const QString& text) {
    ShowBox(BoxKind::Notice, QStringLiteral("Error"), text);
}
