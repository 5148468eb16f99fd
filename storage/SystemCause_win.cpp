#include "SystemCause.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// Windows names the folder and the file causes itself; nothing needs to be looked at.

namespace {

SystemCause causeOf(int error) {
    switch (error) {
    case ERROR_SUCCESS:
        return SystemCause::None;
    case ERROR_FILE_NOT_FOUND:
        return SystemCause::NotFound;
    case ERROR_PATH_NOT_FOUND:
        return SystemCause::FolderMissing;
    case ERROR_INVALID_NAME:
        return SystemCause::BadName;
    case ERROR_FILENAME_EXCED_RANGE:
        return SystemCause::NameTooLong;
    case ERROR_TOO_MANY_OPEN_FILES:
        return SystemCause::TooManyOpen;
    case ERROR_ACCESS_DENIED:
        return SystemCause::AccessDenied;
    case NotRegularFileError:
        return SystemCause::NotRegular;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return SystemCause::NameTaken;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return SystemCause::DiskFull;
    case ERROR_FILE_TOO_LARGE:
        return SystemCause::TooLarge;
    // A file that another program holds open is no permission matter.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return SystemCause::Busy;
    default:
        return SystemCause::Other;
    }
}

} // namespace

SystemError SystemErrorOf(int systemError) {
    return {causeOf(systemError), systemError};
}

SystemError FileErrorOf(int systemError, const QByteArray&) {
    return SystemErrorOf(systemError);
}
