#pragma once

#include "Exception.h"

#include <QString>

// The platform's input/output error: the system's error number and the message for its cause.
class EInOutError : public Exception {
public:
    EInOutError(int errorCode, QString message);

    int ErrorCode() const { return m_errorCode; }

private:
    int m_errorCode;
};

// The error number of a file that is no plain file (a pipe, a device, a socket) where only plain
// files are taken. No system uses it.
inline constexpr int NotRegularFileError = -1;
// The error number of a save through a symbolic link that points nowhere: as cp does, nothing
// is made where the link points. No system uses it.
inline constexpr int DanglingLinkError = -2;

// The error for a failed file step, its message chosen by the cause the system reports.
// On Unix systemError is an errno value, on Windows a GetLastError() value. path is the file
// the step worked on; a missing file is told apart from a missing folder by looking at it.
EInOutError InOutError(int systemError, const QString& path);

// The system's own words for an error number, as the settings file's messages give the reason:
// "Read-only file system"; "Not a regular file" for NotRegularFileError.
QString SystemReason(int systemError);
