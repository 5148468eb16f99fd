#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

enum class AsmFault {
    BadLine,      // the line is no step the assembler can read
    TooManySteps, // a well-formed step, but one more than the calculator holds
};

// What is wrong where: line and column count from 1, the column in bytes.
struct AsmDiagnostic {
    int line = 0;
    int column = 0;
    QString message;
    AsmFault fault = AsmFault::BadLine;
    bool operator==(const AsmDiagnostic&) const = default;
};

// Where a word of the source stands: its line, and its first and past-the-end columns (bytes,
// from 1).
struct SourcePlace {
    int line = 0;
    int column = 0;
    int end = 0;
    bool operator==(const SourcePlace&) const = default;
};

// One step as its source line gives it.
struct AsmStep {
    SourcePlace place;        // the line, and its first word
    SourcePlace stepLabel;    // its "NN:" label; column 0 without one
    int stepLabelNumber = -1; // the number that label gives
    quint8 code = 0;
    SourcePlace operand;     // column 0 where the operand is left out
    QByteArray operandLabel; // the name a jump gives as its operand, else empty
    QList<QByteArray> names; // the name labels that name this step
};

struct AsmResult {
    QByteArray program;               // meaningful only without diagnostics
    QList<AsmDiagnostic> diagnostics; // in order of line and column
    QList<AsmStep> steps;             // each step in order; complete only without diagnostics
};

// "Line 3, column 1: unknown mnemonic 'FOO'": a fault as the window names it.
QString LineColumnText(const AsmDiagnostic& diagnostic);

// Assembles a program source, one step per line:
//
//   [NN:]  [name:]  CODE  [MNEMONIC]  [OPERAND]   [; comment]
//
// - NN: a step label (decimal digits and a colon) for the reader; it is skipped.
// - name: a name label (a letter, then letters, digits or "_"; case-sensitive) names the step
//   on its line, or alone on a line the next step. A name is given once; it may be no mnemonic
//   and no pair of hex digits.
// - CODE: two hex digits (any case) give the code; any other word is a mnemonic, matched
//   case-sensitively against the calculator's table ("e^X", single digits "0".."9" are the codes
//   30..39, so "05" is code 05 and "5" is code 35; "NOP" is 00).
// - MNEMONIC: allowed after a hex code only, and must be that code's name (what listings show).
// - OPERAND: two hex digits, or "--" for a lone code byte that ends an odd-length program. GOTO
//   and GOSUB (0A, 0B) may give a name label: the operand is that step's number. Left out, the
//   operand is 00.
// - ";" starts a comment; blank lines are ignored; at most 100 steps.
// Any bytes are accepted as input; words that are not text appear escaped in the messages.
AsmResult Assemble(const QByteArray& source);

// Whether the code's operand is a step number: GOTO and GOSUB.
bool IsJump(quint8 code);
