#include "FileCauses.h"

#include "ProgramFile.h"

#include <QFile>

#include <utility>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <sys/stat.h>
#endif

// Messages by the cause of a failed file step, from the system's error number:
//
//   message                       Unix (errno)                  Windows (GetLastError)
//   "Datei nicht gefunden"        ENOENT, its folder exists     2 file not found
//   "Ungültiger Dateiname"        ENOENT, a folder is missing;  3 path not found,
//                                 ENOTDIR, ENAMETOOLONG;        123 invalid name,
//                                 an empty name                 206 name too long
//   "Zu viele geöffnete Dateien"  EMFILE, ENFILE                4 too many open files
//   "Dateizugriff verweigert"     EACCES, EPERM, EROFS, EISDIR; 5 access denied;
//                                 no plain file                 no plain file
//   "E/A-Fehler n"                any other n: ENOSPC 28,       any other n: 32 sharing
//                                 EFBIG 27, ELOOP 40, EIO 5     violation, 112 disk full
//
// Windows names the folder and the file causes itself; Unix says ENOENT for both, so the
// file's folder is looked at. A file that another program holds open is no permission matter,
// so Windows' sharing violation keeps its number.

namespace {

enum class Cause { NotFound, BadName, TooManyOpen, Denied, Other };

QString messageFor(Cause cause, int systemError) {
    switch (cause) {
    case Cause::NotFound:
        return QStringLiteral("Datei nicht gefunden");
    case Cause::BadName:
        return QStringLiteral("Ung\u00fcltiger Dateiname");
    case Cause::TooManyOpen:
        return QStringLiteral("Zu viele ge\u00f6ffnete Dateien");
    case Cause::Denied:
        return QStringLiteral("Dateizugriff verweigert");
    case Cause::Other:
        break;
    }
    return QStringLiteral("E/A-Fehler %1").arg(systemError);
}

#ifndef Q_OS_WIN

Cause causeOf(int error, const QString& path) {
    switch (error) {
    case ENOENT: {
        struct stat folder;
        const QByteArray name = QFile::encodeName(path);
        const bool folderExists =
            ::stat(FolderOfNative(name).constData(), &folder) == 0 && S_ISDIR(folder.st_mode);
        return folderExists && !name.isEmpty() ? Cause::NotFound : Cause::BadName;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
        return Cause::BadName;
    case EMFILE:
    case ENFILE:
        return Cause::TooManyOpen;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case NotRegularFileError:
    case DanglingLinkError:
        return Cause::Denied;
    default:
        return Cause::Other;
    }
}

#else

Cause causeOf(int error, const QString&) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return Cause::NotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
        return Cause::BadName;
    case ERROR_TOO_MANY_OPEN_FILES:
        return Cause::TooManyOpen;
    case ERROR_ACCESS_DENIED:
    case NotRegularFileError:
        return Cause::Denied;
    default:
        return Cause::Other;
    }
}

#endif

} // namespace

EInOutError::EInOutError(int errorCode, QString message)
    : Exception(std::move(message)), m_errorCode(errorCode) {}

EInOutError InOutError(int systemError, const QString& path) {
    return EInOutError(systemError, messageFor(causeOf(systemError, path), systemError));
}

QString SystemReason(int systemError) {
    if (systemError == NotRegularFileError)
        return QStringLiteral("Not a regular file");
    if (systemError == DanglingLinkError)
        return QStringLiteral("Not writing through a link that points nowhere");
    return qt_error_string(systemError);
}
