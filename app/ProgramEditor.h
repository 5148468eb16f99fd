#pragma once

#include "program/Assembler.h"
#include "program/ListingText.h"

#include <QDialog>
#include <optional>

class QDialogButtonBox;
class QLabel;
class QListWidget;
class QPushButton;
class ListingEdit;

// "Programm bearbeiten": a program as its listing, edited as text and assembled as korvu asm
// does. Every change is checked at once: each faulty line is marked, the list below the text
// names every fault, every jump given as a number whose step has moved, and what the program
// check finds; the label names the fault of the line the cursor is on, or else the first, or
// the first moved jump, with a button that keeps its old step. A text that does not assemble to
// a program cannot be taken. Ctrl+Return and OK take the text, renumbered; Escape and Cancel
// leave the program as it was, after asking where the text was changed. The dialog's size and
// place are kept in settingsFile (an INI file; none kept where it is empty).
class ProgramEditor : public QDialog {
    Q_OBJECT
public:
    ProgramEditor(const QString& text, const QString& settingsFile, QWidget* parent = nullptr);
    ~ProgramEditor() override;

    ListingEdit* Edit = nullptr;
    QLabel* Fault = nullptr;           // the fault of the cursor's line, else the first; or why not
                                       // taken; or a moved jump
    QPushButton* KeepTarget = nullptr; // "Altes Ziel behalten": the shown jump goes to its old step
    QPushButton* NameJumps = nullptr;  // "Sprungziele benennen": jumps by name, not by number
    QListWidget* Findings = nullptr;   // every fault, moved jump and finding of the check
    QDialogButtonBox* Buttons = nullptr;

    // Once taken: the program the text assembles to, and the text.
    QByteArray Program() const { return m_result.program; }
    QString Text() const;
    // The text as taken: its step labels renumbered, ending with a line end.
    QByteArray TakenText() const;

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void check();
    void showFault();
    void take();
    void keepTarget();
    void nameJumps();
    void showTooLarge();
    // Escape, Cancel and the close box: a changed text is left only when the user says so.
    void cancel();
    bool leaves();

    QString m_settingsFile;
    QString m_initialText;
    AsmResult m_initial;
    AsmResult m_result;
    QList<MovedJump> m_moved;
    std::optional<MovedJump> m_shownMove;
    bool m_takes = false;
};
