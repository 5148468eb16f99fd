/*
 * Maps Windows error numbers to causes with one switch, where several numbers may share a cause,
 * and fetches the system's wording for a number. FileErrorOf gives the same answer as
 * SystemErrorOf, because the path adds nothing to it here.
 */
#include "storage/SystemCause.h"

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
    case ERROR_BUSY:
        return SystemCause::Busy;
    // The numbers a serial port's driver and the port layer give.
    case ERROR_SEM_TIMEOUT:
        return SystemCause::TimedOut;
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
        return SystemCause::InputOutput;
    case ERROR_DEV_NOT_EXIST:
    case ERROR_DEVICE_REMOVED:
    case ERROR_DEVICE_NOT_CONNECTED:
        return SystemCause::NoDevice;

    default:
        return SystemCause::Other;
    }
}

} // namespace

SystemError SystemErrorOf(int systemError) {
    return {causeOf(systemError), systemError};
}

// The path stays unnamed because it is unused; the signature is the one shared with Unix.
SystemError FileErrorOf(int systemError, const QByteArray&) {
    return SystemErrorOf(systemError);
}

QString SystemText(int systemError) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the function allocates the text itself and stores its address in text,
    // hence the cast of a pointer to the pointer. IGNORE_INSERTS leaves placeholders such as %1
    // standing, as no arguments are passed for them.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(systemError), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // The words are copied before the buffer is freed. Trimming must come before the test for a
    // full stop, since system messages end in a line break: "Access is denied." plus CR LF becomes
    // "Access is denied".
    QString words = length ? QString::fromWCharArray(text, qsizetype(length)).trimmed() : QString();
    ::LocalFree(text);
    if (words.endsWith(u'.'))
        words.chop(1);
    // A number the system has no text for still gives a message, such as "Windows error 99999".
    return words.isEmpty() ? QStringLiteral("Windows error %1").arg(systemError) : words;
}
