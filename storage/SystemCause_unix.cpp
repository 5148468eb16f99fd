/*
 * Maps errno values, and the two negative numbers for refusals, to causes with one switch, and
 * keeps the number beside the cause. FileErrorOf starts from that answer and looks at the path
 * only where one number covers several situations; it then changes the cause and leaves the code
 * as it was.
 */
#include "storage/SystemCause.h"

#include "storage/SafeFile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

bool isKind(const QByteArray& path, mode_t kind) {
    struct stat st;
    // stat follows symbolic links, so a link to a folder counts as a folder. A path that cannot be
    // examined is of no kind.
    return ::stat(path.constData(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

SystemCause causeOf(int error) {
    switch (error) {
    case 0:
        return SystemCause::None;
    case ENOENT:
        return SystemCause::NotFound;
    case ENOTDIR:
        return SystemCause::NotFolder;
    case EISDIR:
        return SystemCause::IsFolder;
    case NotRegularFileError:
        return SystemCause::NotRegular;
    case DanglingLinkError:
        return SystemCause::DanglingLink;
    case EACCES:
    case EPERM:
        return SystemCause::AccessDenied;
    case EROFS:
        return SystemCause::ReadOnly;
    case ENOSPC:
        return SystemCause::DiskFull;
    case EFBIG:
        return SystemCause::TooLarge;
    case ENAMETOOLONG:
        return SystemCause::NameTooLong;
    case ELOOP:
        return SystemCause::LinkLoop;
    case EMFILE:
    case ENFILE:
        return SystemCause::TooManyOpen;
    case EEXIST:
        return SystemCause::NameTaken;
    case EBADF:
        return SystemCause::Closed;
    case EPIPE:
        return SystemCause::ReaderGone;
    case EIO:
        return SystemCause::InputOutput;
    case EBUSY:
        return SystemCause::Busy;
    case ETIMEDOUT:
        return SystemCause::TimedOut;
    case ENXIO:
    case ENODEV:
        return SystemCause::NoDevice;
    default:
        // EINVAL, for one, has no case: it becomes Other, and its number stays in the code.
        return SystemCause::Other;
    }
}

} // namespace

SystemError SystemErrorOf(int systemError) {
    return {causeOf(systemError), systemError};
}

SystemError FileErrorOf(int systemError, const QByteArray& nativePath) {
    SystemError error = SystemErrorOf(systemError);
    // The empty name is tested first, so that it is told as such and its folder is not looked up.
    if (systemError == ENOENT && nativePath.isEmpty())
        error.cause = SystemCause::EmptyName;
    else if (systemError == ENOENT && !isKind(SafeFile::FolderOf(nativePath), S_IFDIR))
        error.cause = SystemCause::FolderMissing;
    else if (systemError == ENXIO && isKind(nativePath, S_IFIFO))
        error.cause = SystemCause::NoPipeReader;
    return error;
}

QString SystemText(int systemError) {
    // strerror answers in the locale's encoding.
    return QString::fromLocal8Bit(std::strerror(systemError));
}
