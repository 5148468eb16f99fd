#pragma once

#include <QByteArray>
#include <QString>

// The readable text of a program, one line per step, that the assembler reads back to the same
// bytes:
//
//   NN:  CC  MNEMON  AA
//
// NN the step number (decimal, from 0), CC the code in hex, the code's mnemonic (blank where the
// code has none), AA the operand in hex. The assembler takes the code from CC and only checks
// the mnemonic, so codes that share a name (00 and 4F, both NOP) keep their identity. A program
// of odd length ends with a lone code byte: its operand column reads "--".
QByteArray ListingOf(const QByteArray& program);

// One line of the listing: step number and the step's one or two bytes.
QByteArray ListingLine(int step, const QByteArray& stepBytes);

// The columns after the step number: "CC  MNEMON  AA" (one or two bytes).
QByteArray StepColumns(const QByteArray& stepBytes);
// "NN:"
QByteArray StepLabel(int step);

// The operand column of a lone code byte, in listings and assembler sources.
inline constexpr char LoneByteMark[] = "--";
