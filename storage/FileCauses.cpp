#include "storage/FileCauses.h"

// The window's words by the cause of a failed file step:
//
//   "Datei nicht gefunden"        the file is not there, its folder is
//   "Ungültiger Dateiname"        a folder is missing, a part of the path is no folder, the name
//                                 is empty, too long or no valid one
//   "Zu viele geöffnete Dateien"  too many open files
//   "Dateizugriff verweigert"     this user may not, a read-only file system, a folder or no
//                                 plain file where a file is meant, a link that points nowhere
//   "E/A-Fehler n"                any other, with the system's number n: 28 a full disk on Linux,
//                                 112 on Windows, 32 a file that another program holds there

QString FileCauseText(const SystemError& error) {
    switch (error.cause) {
    case SystemCause::NotFound:
        return QStringLiteral("Datei nicht gefunden");
    case SystemCause::EmptyName:
    case SystemCause::FolderMissing:
    case SystemCause::NotFolder:
    case SystemCause::NameTooLong:
    case SystemCause::BadName:
        return QStringLiteral("Ung\u00fcltiger Dateiname");
    case SystemCause::TooManyOpen:
        return QStringLiteral("Zu viele ge\u00f6ffnete Dateien");
    case SystemCause::AccessDenied:
    case SystemCause::ReadOnly:
    case SystemCause::IsFolder:
    case SystemCause::NotRegular:
    case SystemCause::DanglingLink:
        return QStringLiteral("Dateizugriff verweigert");
    case SystemCause::None:
    case SystemCause::DiskFull:
    case SystemCause::TooLarge:
    case SystemCause::LinkLoop:
    case SystemCause::NameTaken:
    case SystemCause::Closed:
    case SystemCause::ReaderGone:
    case SystemCause::NoPipeReader:
    case SystemCause::InputOutput:
    case SystemCause::Busy:
    case SystemCause::TimedOut:
    case SystemCause::NoDevice:
    case SystemCause::Other:
        break;
    }
    return QStringLiteral("E/A-Fehler %1").arg(error.code);
}

EInOutError InOutError(const SystemError& error) {
    return EInOutError(error, FileCauseText(error));
}
