#pragma once

// Outside bytes reach the console through PrintableBytes.
#include "program/PrintableBytes.h"

#include <QByteArray>
#include <QString>

// korvu's output: results on stdout, messages on stderr.

// Results. Output that cannot be written (a full disk, a closed stdout) throws a CliError
// (FileError) with the reason.
void PrintOut(const QString& line);
void WriteOut(const QByteArray& bytes);
// For a status line: failures are left to the next result.
void WriteOutQuietly(const QByteArray& bytes);
// Messages, one line each.
void PrintErr(const QString& line);

bool StdoutIsTerminal();

// Standard streams that were closed at start get /dev/null, so that no file or port opened
// later takes their number and receives what was meant for them; writing results to a closed
// stdout still fails. Call first thing in main.
void GuardStandardStreams();

// Reads standard input, binary, but no more than limit bytes. Throws a CliError (FileError).
QByteArray ReadStandardInput(qint64 limit, qint64* size);

// Milliseconds since korvu started.
qint64 MsSinceStart();
