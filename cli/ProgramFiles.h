#pragma once

#include "FileArg.h"

#include <QByteArray>

// Files as korvu's commands use them, "-" for the standard streams. Failures are CliErrors
// naming the file: FileError with the cause, BadProgram for what no calculator could hold.

// A program file's bytes; more than 200 bytes are refused.
QByteArray LoadProgram(const FileArg& file);
// The same, but a file that reads whole as a listing (every line a numbered step line as "korvu
// list" writes it, a comment or blank) is refused as BadProgram, whatever its length: the
// calculator would get the listing's text, not its steps.
QByteArray LoadProgramNotListing(const FileArg& file);
void SaveProgram(const FileArg& file, const QByteArray& bytes);
// Refuses, before anything is read from the calculator, an output that cannot be written: its
// folder is missing or not writable, or it is a folder itself.
void CheckProgramOutput(const FileArg& file);
// Why folder cannot take new files: ENOENT and the like, ENOTDIR, EACCES; 0 when it can.
int OutputFolderError(const QByteArray& folder);
// An assembler source's bytes, whatever they are; beyond SourceLimit bytes it is refused.
QByteArray LoadSource(const FileArg& file);

// "prog.kvu: program too large: 201 bytes, the calculator holds 200"
QString TooLargeMessage(const QString& name, qint64 size);

constexpr qint64 SourceLimit = 1024 * 1024;
