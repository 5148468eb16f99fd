#pragma once

#include "program/Assembler.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Changes to a listing's text that keep what the person wrote: comments, blank lines, name
// labels and the layout of every line stay; a source with faults comes back unchanged.

// Each step label gives its step's number again; where any step line has a label, the step
// lines without one get one too.
QByteArray Renumbered(const QByteArray& source);

// Every step a GOTO or GOSUB jumps to gets a name (the one it has, else "s03" for step 3, on a
// line of its own before the step) and the jumps give that name in place of the number, so
// that steps can be inserted and removed without breaking them. Jumps beyond the last step keep
// their numbers. The text assembles to the same bytes.
QByteArray NamedJumps(const QByteArray& source);

// A step as the warnings name it: "RCL 01", "CX" (an operand of 00 left out), "12 34" for a
// code without a mnemonic, "0E --" for a lone byte.
QString StepText(const QByteArray& stepBytes);

// A jump given as a number whose step has moved in an edit: the text had step labels that
// matched its steps when the edit began, the jump is still as it was then (its line carries its
// label, its operand unchanged), and the step that carried the label the jump names is now
// elsewhere.
struct MovedJump {
    SourcePlace operand; // the jump's operand in the edited text
    QByteArray keeping;  // the operand that reaches the old step again; empty when it is gone
    QString message;     // "GOTO 03 zeigt jetzt auf CX, vorher RCL 01"
};
// before: the text as the edit began and its program; now: the edited text, assembled.
QList<MovedJump> MovedJumps(const AsmResult& before, const AsmResult& now);
