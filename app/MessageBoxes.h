#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

enum class BoxKind {
    Notice,       // the tool's own notices: caption "Error", no icon, one OK button
    DefaultError, // a failed reaction: caption "Trelvan", error icon, one OK button
    Report,       // what a command found that went well: information icon, one OK button
};

// Shows a modal box over the active window and returns when it is closed. The window's events,
// the port's among them, keep running while it is open. Details, where given, stand below the
// text as the box's informative text.
void ShowBox(BoxKind kind, const QString& caption, const QString& text,
             const QString& details = {});

// A question in a modal box with a warning icon: the buttons offered, the one Enter takes and
// the one Escape and the close box take. Returns the button that answered it.
QMessageBox::StandardButton AskBox(const QString& caption, const QString& text,
                                   QMessageBox::StandardButtons buttons,
                                   QMessageBox::StandardButton defaultButton,
                                   QMessageBox::StandardButton escapeButton);
// The session ends (a stop signal) and nobody may be there to press a button: every open box is
// answered with its default button and every open dialog cancelled, innermost first.
void AnswerOpenBoxes();
// While set, a box shown is answered with OK at once instead of waiting for a person.
void AnswerBoxesAtOnce(bool atOnce);

// Lets tests answer the next box without a person: the hook receives the fully prepared box
// instead of it being shown, and returning from the hook counts as pressing OK. A question is
// answered by clicking one of its buttons in the hook; one left unanswered counts as Escape.
// The hook answers one box and is cleared; an empty hook clears it.
using BoxHook = std::function<void(QMessageBox&)>;
void SetBoxHook(BoxHook hook);
// A hook that answers every box until the test clears it: each box sets it again.
struct EveryBox {
    BoxHook answer;
    void operator()(QMessageBox& box) const;
};
// Clears the box hook where an EveryBox holds it; an answer for one box stays set.
void ClearEveryBox();
