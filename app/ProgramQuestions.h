#pragma once

#include <QString>

// The window's questions before a click would lose a program, in the tool's German, through the
// message box wrapper so that tests can answer them.

inline const QString WriteEmptyQuestion = QStringLiteral(
    "Das Programm ist leer. Der Rechner verliert sein Programm. Trotzdem schreiben?");
inline const QString SaveQuestion = QStringLiteral("Programm speichern?");
inline const QString DiscardEditsQuestion = QStringLiteral("Änderungen verwerfen?");

// Write with no program erases the calculator's: true only when the user says Yes. No is the
// default and the answer to Escape.
bool AskWriteEmptyProgram();

enum class CloseChoice { Save, Discard, Cancel };
// A close of a program that exists nowhere else: Save (the default), Discard, or Cancel, the
// answer to Escape, which keeps the window.
CloseChoice AskSaveBeforeClose();

// Leaving the editor with a changed text: true only when the user says Yes. No, which goes on
// editing, is the default and the answer to Escape.
bool AskDiscardEdits();
