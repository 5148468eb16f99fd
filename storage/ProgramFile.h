#pragma once

#include "Exception.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The platform's input/output error: the system's error number and the message for its cause.
class EInOutError : public Exception {
public:
    EInOutError(int errorCode, QString message);

    int ErrorCode() const { return m_errorCode; }

private:
    int m_errorCode;
};

// The error for a failed file step, its message chosen by the cause the system reports.
// On Unix systemError is an errno value, on Windows a GetLastError() value. path is the file
// the step worked on; a missing file is told apart from a missing folder by looking at it.
EInOutError InOutError(int systemError, const QString& path);

// Stores bytes as the whole content of the file, unchanged. Where the folder allows it, an
// existing file keeps its content until the new one is completely on disk, and keeps it for good
// when the save fails: the bytes go to a new file beside it that then takes its place, with the
// old file's mode (other hard links keep the old content). Where the folder takes no new file, or
// lets only the file's owner replace it (the sticky bit), a writable old file is overwritten in
// place instead, on Unix; Windows refuses there. Nothing is cut before the new bytes are written,
// so a failure keeps the old length and as many old bytes as it can; other hard links see the
// new content. A symbolic link keeps pointing at the saved file; a device or pipe is written
// directly. Throws EInOutError.
void WriteProgramFile(const QString& path, const QByteArray& bytes);

struct ProgramFileContent {
    QByteArray bytes; // the file's first bytes, at most the read limit
    qint64 size;      // the file's length in bytes; the count read when it has no fixed length
};

// Reads the file's bytes unchanged, but no more than readLimit of them, so that an oversized
// file is refused without being read whole. Throws EInOutError.
ProgramFileContent ReadProgramFile(const QString& path, qint64 readLimit);

// The same for a name given as the system's own bytes, passed on unchanged, so that a name that
// is no valid text still names its own file.
void WriteProgramFileNative(const QByteArray& path, const QByteArray& bytes);
ProgramFileContent ReadProgramFileNative(const QByteArray& path, qint64 readLimit);

// The folder part of a system file name: "." for a bare name, "/" for a name in the root.
QByteArray FolderOfNative(const QByteArray& path);
