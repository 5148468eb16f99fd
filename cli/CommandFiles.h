#pragma once

#include "cli/FileArg.h"

#include <QByteArray>

// Program files as korvu's commands use them, "-" for the standard streams, through storage's
// front door with korvu's limits. Failures are CliErrors naming the file: FileError with the
// cause, BadProgram for what no calculator could hold.

// A program file's bytes; more than 200 bytes are refused, and so is a file that reads whole as
// a listing, whatever its length.
QByteArray LoadProgramNotListing(const FileArg& file);
void SaveProgram(const FileArg& file, const QByteArray& bytes);
// Refuses, before anything is read from the calculator, an output that cannot be written: its
// folder is missing or not writable, or it is a folder itself.
void CheckProgramOutput(const FileArg& file);
// An assembler source's bytes, whatever they are; beyond SourceLimit bytes it is refused.
QByteArray LoadSource(const FileArg& file);

// "prog.kvu: program too large: 201 bytes, the calculator holds 200"
QString TooLargeMessage(const QString& name, qint64 size);

constexpr qint64 SourceLimit = 1024 * 1024;
