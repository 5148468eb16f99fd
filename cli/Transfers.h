#pragma once

#include "cli/ExitCode.h"
#include "cli/FileArg.h"
#include "cli/LinkSession.h"

#include <QByteArray>
#include <QString>

// What a transfer tells besides its result, so that a reply is not taken for more than it is.

// With software flow control the line takes the bytes 11 (XON) and 13 (XOFF) as its own: a read
// cannot receive them. Says so on stderr.
void NoteFlowControlLoss(const PortOptions& options);
// A program with such bytes cannot be sent with software flow control: refused (BadProgram),
// naming its steps.
void RefuseFlowControlBytes(const PortOptions& options, const QString& name,
                            const QByteArray& program);
// A reply of an odd byte count ends in half a step: said on stderr.
void NoteOddCount(const PortOptions& options, const QByteArray& program);

// The program of a file to be written, judged before any port is opened: as LoadProgramNotListing,
// and refused (BadProgram) where the line cannot carry it, where it is empty and would erase the
// calculator's (unless allowEmpty), or where --verify could not read an empty program back. An
// empty program that is written is said on stderr.
QByteArray ProgramToWrite(const PortOptions& options, const FileArg& input, bool verify,
                          bool allowEmpty);
// Throws VerifyMismatch, listing the steps, where the program read back is not the one written.
void CheckReadBack(const QByteArray& written, const QByteArray& readBack);

// Prints the differing steps of two programs and a summary line on stdout; VerifyMismatch when
// they differ, a length difference included.
ExitCode ShowDifferences(const QString& leftName, const QByteArray& left, const QString& rightName,
                         const QByteArray& right);

// "4 steps (8 bytes)", "3 steps and a lone byte (7 bytes)"
QString SizeText(const QByteArray& program);
// "1 step differs", "3 steps differ"
QString DifferingStepsText(qsizetype count);
