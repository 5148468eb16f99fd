#include "ProgramFile.h"

#include "SystemFile.h"

#include <QFile>
#include <QRandomGenerator>

#include <utility>

#ifdef Q_OS_WIN
#include <QDir>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Messages by the cause of a failed file step, from the system's error number:
//
//   message                       Unix (errno)                  Windows (GetLastError)
//   "Datei nicht gefunden"        ENOENT, its folder exists     2 file not found
//   "Ungültiger Dateiname"        ENOENT, a folder is missing;  3 path not found,
//                                 ENOTDIR, ENAMETOOLONG;        123 invalid name,
//                                 an empty name                 206 name too long
//   "Zu viele geöffnete Dateien"  EMFILE, ENFILE                4 too many open files
//   "Dateizugriff verweigert"     EACCES, EPERM, EROFS, EISDIR  5 access denied
//   "E/A-Fehler n"                any other n: ENOSPC 28,       any other n: 32 sharing
//                                 EFBIG 27, ELOOP 40, EIO 5     violation, 112 disk full
//
// Windows names the folder and the file causes itself; Unix says ENOENT for both, so the
// file's folder is looked at. A file that another program holds open is no permission matter,
// so Windows' sharing violation keeps its number.
//
// The Windows branch is built only there; it uses nothing beyond the plain Win32 file calls.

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

// A name for the new file beside the one it will replace; hidden, and short enough for any
// folder in which the file's own name fits.
QString temporaryName() {
    return QStringLiteral(".korvu-") +
           QString::number(QRandomGenerator::global()->generate64(), 36);
}

} // namespace

EInOutError::EInOutError(int errorCode, QString message)
    : Exception(std::move(message)), m_errorCode(errorCode) {}

QByteArray FolderOfNative(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

#ifndef Q_OS_WIN

namespace {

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
        return Cause::Denied;
    default:
        return Cause::Other;
    }
}

[[noreturn]] void fail(int error, const QByteArray& path) {
    throw InOutError(error, QFile::decodeName(path));
}

int openFile(const QByteArray& path, int flags, mode_t mode = 0) {
    return SystemFile::Open(path.constData(), flags, mode);
}

int writeAll(int fd, const QByteArray& bytes) {
    return SystemFile::WriteAll(fd, bytes.constData(), bytes.size());
}

// The file that path finally names after following symbolic links; it need not exist yet.
QByteArray followLinks(QByteArray path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.constData(), &st) != 0) {
            if (errno == ENOENT)
                return path;
            fail(errno, path);
        }
        if (!S_ISLNK(st.st_mode))
            return path;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (n < 0)
            fail(errno, path);
        if (n == target.size())
            fail(ENAMETOOLONG, path);
        target.truncate(n);
        // Joined without cleaning, so the system resolves ".." as it would through the link.
        path = target.startsWith('/') ? target : FolderOfNative(path) + '/' + target;
    }
    fail(ELOOP, path);
}

// Writes into the file itself. Devices, pipes and folders cannot be replaced: they take the bytes
// (or refuse them) themselves, and have nothing to sync.
void writeInPlace(const QByteArray& path, const QByteArray& bytes) {
    const int fd = openFile(path, O_WRONLY | O_TRUNC);
    if (fd < 0)
        fail(errno, path);
    int error = writeAll(fd, bytes);
    const int closeError = SystemFile::Close(fd);
    if (error == 0)
        error = closeError;
    if (error != 0)
        fail(error, path);
}

// Owns a descriptor: closed when it goes, whichever way the save ends.
struct Descriptor {
    explicit Descriptor(int f) : fd(f) {}
    ~Descriptor() {
        if (fd >= 0)
            SystemFile::Close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int close() { return SystemFile::Close(std::exchange(fd, -1)); }
    int fd;
};

// The folder's answer when it takes no new file or no replacement of this one.
bool isRefusal(int error) {
    return error == EACCES || error == EPERM;
}

// Overwrites a plain file in place, for where it cannot be replaced. Nothing is cut first, so a
// failure keeps the old length and as many old bytes as it can: the part beyond the old end goes
// first, as growing is what fails most (a full disk, a quota, a size limit), and is taken back
// when it fails, leaving the old content whole; then the old bytes are overwritten and the file
// is cut to the new length. Other hard links see the new content too.
void overwrite(Descriptor& file, const QByteArray& bytes, const QByteArray& path) {
    const int fd = file.fd;
    struct stat st;
    if (::fstat(fd, &st) != 0)
        fail(errno, path);
    const off_t oldSize = st.st_size;
    const off_t newSize = off_t(bytes.size());
    if (newSize > oldSize) {
        const int error =
            SystemFile::WriteAll(fd, bytes.constData() + oldSize, qsizetype(newSize - oldSize), oldSize);
        if (error != 0) {
            [[maybe_unused]] const bool cut = ::ftruncate(fd, oldSize) == 0;
            fail(error, path);
        }
    }
    int error = SystemFile::WriteAll(fd, bytes.constData(), qsizetype(qMin(oldSize, newSize)), 0);
    if (error == 0 && newSize < oldSize && ::ftruncate(fd, newSize) != 0)
        error = errno;
    if (error == 0)
        error = SystemFile::Sync(fd);
    const int closeError = file.close();
    if (error == 0)
        error = closeError;
    if (error != 0)
        fail(error, path);
}

} // namespace

EInOutError InOutError(int systemError, const QString& path) {
    return EInOutError(systemError, messageFor(causeOf(systemError, path), systemError));
}

void WriteProgramFile(const QString& path, const QByteArray& bytes) {
    WriteProgramFileNative(QFile::encodeName(path), bytes);
}

void WriteProgramFileNative(const QByteArray& path, const QByteArray& bytes) {
    if (path.isEmpty())
        fail(ENOENT, QByteArray()); // what opening it would say, before a folder is made up
    const QByteArray target = followLinks(path);
    struct stat old;
    const bool hasOld = ::stat(target.constData(), &old) == 0;
    if (!hasOld && errno != ENOENT)
        fail(errno, target);
    if (hasOld && !S_ISREG(old.st_mode)) {
        writeInPlace(target, bytes);
        return;
    }
    // A file that may not be written is refused, as overwriting it would be. Held open, it is
    // the file to overwrite should the folder refuse the replacement.
    Descriptor oldFile(hasOld ? openFile(target, O_WRONLY) : -1);
    if (hasOld && oldFile.fd < 0)
        fail(errno, target);

    // Created like any new file (0666 less the umask and the folder's default rules), where
    // mkstemp would give 0600.
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = FolderOfNative(target) + '/' + QFile::encodeName(temporaryName());
        fd = openFile(temporary, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && hasOld && isRefusal(errno)) {
            overwrite(oldFile, bytes, target);
            return;
        }
        if (fd < 0 && errno != EEXIST)
            fail(errno, target);
    }
    if (fd < 0)
        fail(EEXIST, target);

    if (hasOld) {
        // Best effort: the content is what counts, and a file system without owners or modes
        // (FAT) refuses these. Owner first, as a change of owner clears the set-id bits.
        [[maybe_unused]] const bool ownerKept = ::fchown(fd, old.st_uid, old.st_gid) == 0;
        [[maybe_unused]] const bool modeKept = ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    int error = writeAll(fd, bytes);
    if (error == 0)
        error = SystemFile::Sync(fd);
    const int closeError = SystemFile::Close(fd);
    if (error == 0)
        error = closeError;
    // The data are on disk before the name moves, so after a crash the name holds either the
    // old or the new content, whole.
    bool renameRefused = false;
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0) {
        error = errno;
        renameRefused = isRefusal(error);
    }
    if (error != 0)
        ::unlink(temporary.constData());
    // A folder with the sticky bit lets only the file's owner replace it.
    if (hasOld && renameRefused) {
        overwrite(oldFile, bytes, target);
        return;
    }
    if (error != 0)
        fail(error, target);
}

ProgramFileContent ReadProgramFile(const QString& path, qint64 readLimit) {
    return ReadProgramFileNative(QFile::encodeName(path), readLimit);
}

ProgramFileContent ReadProgramFileNative(const QByteArray& name, qint64 readLimit) {
    const int fd = openFile(name, O_RDONLY);
    if (fd < 0)
        fail(errno, name);
    struct stat st;
    int error = ::fstat(fd, &st) == 0 ? 0 : errno;
    if (error == 0 && S_ISDIR(st.st_mode))
        error = EISDIR; // not every system refuses to read a folder
    const bool regular = error == 0 && S_ISREG(st.st_mode);
    const qint64 limit = qMax<qint64>(readLimit, 0);

    QByteArray bytes;
    qint64 got = 0;
    bool atEnd = false;
    while (error == 0 && !atEnd && got < limit) {
        if (got == bytes.size()) {
            const qint64 guess = regular && got == 0 ? qint64(st.st_size) + 1 : 2 * got;
            bytes.resize(qsizetype(qMin(limit, qMax<qint64>(guess, 64 * 1024))));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno != EINTR)
            error = errno;
        atEnd = n == 0;
        got += qMax<ssize_t>(n, 0);
    }
    bytes.truncate(qsizetype(got));
    const int closeError = SystemFile::Close(fd);
    if (error == 0)
        error = closeError;
    if (error != 0)
        fail(error, name);
    // Stopped at the limit, a plain file still tells its whole length; anything else has the
    // length that was read.
    const qint64 size = regular && !atEnd ? qMax<qint64>(st.st_size, got) : got;
    return {bytes, size};
}

#else // Q_OS_WIN

namespace {

[[noreturn]] void fail(DWORD error, const QString& path) {
    throw InOutError(int(error), path);
}

const wchar_t* wide(const QString& text) {
    return reinterpret_cast<const wchar_t*>(text.utf16());
}

DWORD writeAll(HANDLE file, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = DWORD(qMin<qsizetype>(bytes.size() - done, 1 << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.constData() + done, chunk, &written, nullptr))
            return GetLastError();
        if (written == 0)
            return ERROR_WRITE_FAULT;
        done += written;
    }
    return ERROR_SUCCESS;
}

} // namespace

EInOutError InOutError(int systemError, const QString& /*path*/) {
    Cause cause = Cause::Other;
    switch (systemError) {
    case ERROR_FILE_NOT_FOUND:
        cause = Cause::NotFound;
        break;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
        cause = Cause::BadName;
        break;
    case ERROR_TOO_MANY_OPEN_FILES:
        cause = Cause::TooManyOpen;
        break;
    case ERROR_ACCESS_DENIED:
        cause = Cause::Denied;
        break;
    default:
        break;
    }
    return EInOutError(systemError, messageFor(cause, systemError));
}

// Links are replaced rather than followed, and the new file takes the folder's default rights.
void WriteProgramFile(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty())
        fail(ERROR_PATH_NOT_FOUND, path);
    const QString target = QDir::toNativeSeparators(path);
    if (GetFileAttributesW(wide(target)) != INVALID_FILE_ATTRIBUTES) {
        // Refuse what overwriting in place would refuse: a read-only file, a folder, a file
        // another program holds.
        const HANDLE probe = CreateFileW(wide(target), GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE)
            fail(GetLastError(), path);
        CloseHandle(probe);
    }
    const qsizetype cut = qMax(target.lastIndexOf(u'\\'), target.lastIndexOf(u':')) + 1;
    QString temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = target.left(cut) + temporaryName();
        file = CreateFileW(wide(temporary), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            fail(GetLastError(), path);
    }
    if (file == INVALID_HANDLE_VALUE)
        fail(ERROR_FILE_EXISTS, path);
    DWORD error = writeAll(file, bytes);
    if (error == ERROR_SUCCESS && !FlushFileBuffers(file))
        error = GetLastError();
    if (!CloseHandle(file) && error == ERROR_SUCCESS)
        error = GetLastError();
    if (error == ERROR_SUCCESS && !MoveFileExW(wide(temporary), wide(target),
                                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    if (error != ERROR_SUCCESS) {
        DeleteFileW(wide(temporary));
        fail(error, path);
    }
}

ProgramFileContent ReadProgramFile(const QString& path, qint64 readLimit) {
    const QString name = QDir::toNativeSeparators(path);
    const HANDLE file = CreateFileW(wide(name), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        fail(GetLastError(), path);
    LARGE_INTEGER length{};
    const bool disk = GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &length);
    const qint64 limit = qMax<qint64>(readLimit, 0);

    QByteArray bytes(qsizetype(qMin(limit, disk ? length.QuadPart + 1 : 64 * 1024)),
                     Qt::Uninitialized);
    qint64 got = 0;
    bool atEnd = false;
    DWORD error = ERROR_SUCCESS;
    while (error == ERROR_SUCCESS && !atEnd && got < limit) {
        if (got == bytes.size())
            bytes.resize(qsizetype(qMin(limit, 2 * got)));
        const DWORD chunk = DWORD(qMin<qint64>(bytes.size() - got, 1 << 30));
        DWORD n = 0;
        if (!ReadFile(file, bytes.data() + got, chunk, &n, nullptr))
            error = GetLastError();
        if (error == ERROR_BROKEN_PIPE)
            error = ERROR_SUCCESS; // a pipe's writer has gone: its end
        atEnd = n == 0;
        got += n;
    }
    bytes.truncate(qsizetype(got));
    if (!CloseHandle(file) && error == ERROR_SUCCESS)
        error = GetLastError();
    if (error != ERROR_SUCCESS)
        fail(error, path);
    const qint64 size = disk && !atEnd ? qMax<qint64>(length.QuadPart, got) : got;
    return {bytes, size};
}

void WriteProgramFileNative(const QByteArray& path, const QByteArray& bytes) {
    WriteProgramFile(QFile::decodeName(path), bytes);
}

ProgramFileContent ReadProgramFileNative(const QByteArray& path, qint64 readLimit) {
    return ReadProgramFile(QFile::decodeName(path), readLimit);
}

#endif // Q_OS_WIN
