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

struct AsmResult {
    QByteArray program;               // meaningful only without diagnostics
    QList<AsmDiagnostic> diagnostics; // in order of line and column
};

// "Line 3, column 1: unknown mnemonic 'FOO'": a fault as the window names it.
QString LineColumnText(const AsmDiagnostic& diagnostic);

// Assembles a program source, one step per line:
//
//   [NN:]  CODE  [MNEMONIC]  OPERAND   [; comment]
//
// - NN: a step label (decimal digits and a colon) for the reader; it is skipped.
// - CODE: two hex digits (any case) give the code; any other word is a mnemonic, matched
//   case-sensitively against the calculator's table ("e^X", single digits "0".."9" are the codes
//   30..39, so "05" is code 05 and "5" is code 35; "NOP" is 00).
// - MNEMONIC: allowed after a hex code only, and must be that code's name (what listings show).
// - OPERAND: two hex digits, or "--" for a lone code byte that ends an odd-length program.
// - ";" starts a comment; blank lines are ignored; at most 100 steps.
// Any bytes are accepted as input; words that are not text appear escaped in the messages.
AsmResult Assemble(const QByteArray& source);
