/*
 * Puts each question through AskBox and turns the button pressed into a bool or a CloseChoice, so
 * that callers need not deal with message box buttons.
 */
#include "app/ProgramQuestions.h"

#include "app/Application.h"
#include "app/MessageBoxes.h"

bool AskWriteEmptyProgram() {
    return AskBox(TApplication::Title, WriteEmptyQuestion, QMessageBox::Yes | QMessageBox::No,
                  QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

CloseChoice AskSaveBeforeClose() {
    switch (AskBox(TApplication::Title, SaveQuestion,
                   QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                   QMessageBox::Save, QMessageBox::Cancel)) {
    case QMessageBox::Save:
        return CloseChoice::Save;
    case QMessageBox::Discard:
        return CloseChoice::Discard;
    // Takes Cancel and anything unexpected alike, so that an unclear answer does not lose the
    // program.
    default:
        return CloseChoice::Cancel;
    }
}

bool AskDiscardEdits() {
    return AskBox(TApplication::Title, DiscardEditsQuestion, QMessageBox::Yes | QMessageBox::No,
                  QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}
