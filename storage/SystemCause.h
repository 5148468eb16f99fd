#pragma once

#include <QByteArray>
#include <QString>

// Why a step on a file, a stream or a port failed, as the system told it: its error number
// (errno on Unix, GetLastError() on Windows) becomes one of these causes here and nowhere else.
// The window words them in German, korvu in English, each from its own table.
enum class SystemCause {
    None,          // no failure
    NotFound,      // no file of that name; its folder is there
    EmptyName,     // an empty name
    FolderMissing, // the file's folder, or one on its way, is missing
    NotFolder,     // a part of the path is no folder
    IsFolder,      // the name is a folder
    NotRegular,    // a pipe, a device or a socket where only plain files are taken
    DanglingLink,  // a save through a symbolic link that points nowhere
    AccessDenied,  // this user may not
    ReadOnly,      // a read-only file system
    DiskFull,      // no space left on the device
    TooLarge,      // the file grew past what the file system or a limit allows
    NameTooLong,   // the name is too long
    BadName,       // the name is no valid one
    LinkLoop,      // too many levels of symbolic links
    TooManyOpen,   // too many open files
    NameTaken,     // something stands under the name already
    Closed,        // the stream has been closed
    ReaderGone,    // the reader of a pipe or stream has gone
    NoPipeReader,  // an output opened without waiting: the pipe has no reader
    InputOutput,   // an input/output error of the device
    Busy,          // in use by another program
    TimedOut,      // timed out
    NoDevice,      // no such device
    Other,         // any other number: told by the number
};

// A failure's cause beside the system's own number, which the words of Other and of the causes
// a table does not word itself show.
struct SystemError {
    SystemCause cause = SystemCause::None;
    int code = 0;

    explicit operator bool() const { return cause != SystemCause::None; }
    // Nothing stands under the name: the file, or a folder on its way, is missing.
    bool missing() const {
        return cause == SystemCause::NotFound || cause == SystemCause::FolderMissing ||
               cause == SystemCause::EmptyName;
    }
};

// The numbers of the two refusals no system has a number for.
inline constexpr int NotRegularFileError = -1;
// As cp does, nothing is made where a link that points nowhere points.
inline constexpr int DanglingLinkError = -2;

// The cause of the system's error number, 0 for none.
SystemError SystemErrorOf(int systemError);

// The same for a step on the file nativePath. Unix says ENOENT both for a missing file and for a
// missing folder, so the file's folder is looked at; an output opened without waiting that finds
// a pipe with no reader says ENXIO, so the file is looked at.
SystemError FileErrorOf(int systemError, const QByteArray& nativePath);

// The system's own words for an error number, as the settings file's messages give the reason:
// "Read-only file system"; "Not a regular file" for NotRegularFileError.
QString SystemReason(int systemError);

// The system's own text for one of its error numbers: strerror's on Unix, FormatMessage's on
// Windows (whose numbers are no errno values), without a closing full stop.
QString SystemText(int systemError);
