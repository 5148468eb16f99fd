#pragma once

#include "Assembler.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class ListingEdit;

// "Programm bearbeiten": a program as its listing, edited as text and assembled as korvu asm
// does. Every change is checked at once: each faulty line is marked, and below the text stands
// the fault of the line the cursor is on, or else the first; a text that does not assemble to a
// program cannot be taken. Ctrl+Return and OK take the text, Escape and Cancel leave the program as
// it was. The dialog's size and place are kept in settingsFile (an INI file; none kept where it is
// empty).
class ProgramEditor : public QDialog {
    Q_OBJECT
public:
    ProgramEditor(const QString& text, const QString& settingsFile, QWidget* parent = nullptr);
    ~ProgramEditor() override;

    ListingEdit* Edit = nullptr;
    QLabel* Fault = nullptr; // the fault of the cursor's line, else the first; or why not taken
    QDialogButtonBox* Buttons = nullptr;

    // Once taken: the program the text assembles to, and the text.
    QByteArray Program() const { return m_result.program; }
    QString Text() const;

    void done(int result) override;

private:
    void check();
    void showFault();
    void take();

    QString m_settingsFile;
    AsmResult m_result;
    bool m_takes = false;
};
