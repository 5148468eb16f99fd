#pragma once

#include <QByteArray>
#include <QString>

// Files as korvu's commands use them. Failures are CliErrors naming the file: FileError with the
// message for the system's cause, BadProgram for what no calculator could hold.

// A program file's bytes; more than 200 bytes are refused.
QByteArray LoadProgram(const QString& path);
void SaveProgram(const QString& path, const QByteArray& bytes);
// An assembler source's bytes, whatever they are; beyond SourceLimit bytes it is refused.
QByteArray LoadSource(const QString& path);

constexpr qint64 SourceLimit = 1024 * 1024;
