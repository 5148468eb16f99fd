#include "storage/SafeFileSteps.h"

#include "storage/SystemFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Owns a descriptor: closed when it goes, whichever way the step ends.
struct Descriptor {
    explicit Descriptor(int f = -1) : fd(f) {}
    ~Descriptor() {
        if (fd >= 0)
            SystemFile::Close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int close() { return SystemFile::Close(std::exchange(fd, -1)); }
    int fd;
};

// The first error of a sequence of steps.
struct FirstError {
    int error = 0;
    void operator+=(int next) {
        if (error == 0)
            error = next;
    }
};

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What kinds refuses about a file, judged by its mode.
int kindError(mode_t mode, FileKinds kinds) {
    if (S_ISDIR(mode))
        return EISDIR; // not every system refuses to open a folder
    if (kinds == FileKinds::RegularOnly && !S_ISREG(mode))
        return NotRegularFileError;
    return 0;
}

// What opening gave, judged as the file that was opened: the system's error of a failed open, or
// what kinds refuses about the file; 0 with st filled in where it is taken.
int judgeOpened(int fd, FileKinds kinds, struct stat& st) {
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return errno;
    return kindError(st.st_mode, kinds);
}

// Where only plain files are taken, a name that stands for something else is refused before it
// is opened: opening a device can start it (a tape, a modem line). The opened file is judged
// again, as the name may change in between.
int refusedByName(const QByteArray& path, FileKinds kinds) {
    struct stat st;
    if (kinds != FileKinds::RegularOnly || ::stat(path.constData(), &st) != 0)
        return 0; // opening tells
    return S_ISREG(st.st_mode) ? 0 : kindError(st.st_mode, kinds);
}

// A pipe or device opened without waiting is switched back to waiting for its writes and reads,
// so that they complete rather than fail when the other side is slow.
int waitForTransfers(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return errno;
    return 0;
}

// The path of the file behind a descriptor, as the kernel knows it; empty where the system
// cannot tell.
QByteArray pathOf(int fd) {
#if defined(__linux__)
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(link.constData(), target.data(), size_t(target.size()));
    if (n <= 0 || n >= target.size() || target[0] != '/')
        return {};
    target.truncate(n);
    return target;
#elif defined(F_GETPATH)
    QByteArray target(PATH_MAX, '\0');
    if (::fcntl(fd, F_GETPATH, target.data()) != 0)
        return {};
    return QByteArray(target.constData());
#else
    Q_UNUSED(fd);
    return {};
#endif
}

int openFolder(const QByteArray& folder) {
#ifdef O_PATH
    // A folder the user may pass through and write into but not list still holds the file.
    return SystemFile::Open(folder.constData(), O_PATH | O_DIRECTORY);
#else
    return SystemFile::Open(folder.constData(), O_RDONLY | O_DIRECTORY);
#endif
}

// The folder's answer when it takes no new file or no replacement of this one.
bool isRefusal(int error) {
    return error == EACCES || error == EPERM;
}

// Overwrites the opened plain file in place. Nothing is cut first, so a failure keeps the old
// length and as many old bytes as it can: the part beyond the old end goes first, as growing is
// what fails most (a full disk, a quota, a size limit), and is taken back when it fails, leaving
// the old content whole; then the old bytes are overwritten and the file is cut to the new
// length, whatever it has grown to meanwhile: bytes another writer put behind the new end are no
// part of the program.
int overwrite(Descriptor& file, const QByteArray& bytes) {
    const int fd = file.fd;
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return errno;
    const off_t oldSize = st.st_size;
    const off_t newSize = off_t(bytes.size());
    if (newSize > oldSize) {
        const int error = SystemFile::WriteAll(fd, bytes.constData() + oldSize,
                                               qsizetype(newSize - oldSize), oldSize);
        if (error != 0) {
            [[maybe_unused]] const bool cut = ::ftruncate(fd, oldSize) == 0;
            return error;
        }
    }
    FirstError result;
    result += SystemFile::WriteAll(fd, bytes.constData(), qsizetype(qMin(oldSize, newSize)), 0);
    if (result.error == 0 && ::ftruncate(fd, newSize) != 0)
        result += errno;
    if (result.error == 0)
        result += SystemFile::Sync(fd);
    result += file.close();
    return result.error;
}

// Writes the bytes into a file just made under its name; a failed save takes the file away
// again, so that the name stays free as it was.
int fillNewFile(Descriptor& file, const QByteArray& path, const QByteArray& bytes) {
    struct stat made;
    FirstError result;
    if (::fstat(file.fd, &made) != 0)
        result += errno;
    result += SystemFile::WriteAll(file.fd, bytes.constData(), bytes.size());
    if (result.error == 0)
        result += SystemFile::Sync(file.fd);
    result += file.close();
    struct stat now;
    if (result.error != 0 && ::lstat(path.constData(), &now) == 0 && sameFile(now, made))
        ::unlink(path.constData());
    return result.error;
}

// Replaces the opened plain file by a new one beside it, as the kernel found it; where the folder
// refuses that, overwrites it in place.
int replace(Descriptor& old, const QByteArray& bytes, SaveStrategy& strategy) {
    struct stat st;
    if (::fstat(old.fd, &st) != 0)
        return errno;
    const QByteArray real = pathOf(old.fd);
    const qsizetype slash = real.lastIndexOf('/');
    Descriptor folder(slash < 0 ? -1 : openFolder(slash == 0 ? "/" : real.left(slash)));
    const QByteArray name = real.mid(slash + 1);
    // The file must still be where the kernel found it; a file moved or removed meanwhile is
    // still the one named, and is written where it is.
    struct stat there;
    strategy = SaveStrategy::InPlace;
    if (folder.fd < 0 || name.isEmpty() ||
        ::fstatat(folder.fd, name.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
        !sameFile(st, there))
        return overwrite(old, bytes);

    // Created like any new file (0666 less the umask and the folder's default rules), where
    // mkstemp would give 0600.
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = SafeFile::TemporaryFileName();
        do
            fd = ::openat(folder.fd, temporary.constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        while (fd < 0 && errno == EINTR);
        if (fd < 0 && isRefusal(errno))
            return overwrite(old, bytes);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    Descriptor created(fd);
    // Best effort: the content is what counts, and a file system without owners or modes (FAT)
    // refuses these. Owner first, as a change of owner clears the set-id bits.
    [[maybe_unused]] const bool ownerKept = ::fchown(fd, st.st_uid, st.st_gid) == 0;
    [[maybe_unused]] const bool modeKept = ::fchmod(fd, st.st_mode & 07777) == 0;
    FirstError result;
    result += SystemFile::WriteAll(fd, bytes.constData(), bytes.size());
    if (result.error == 0)
        result += SystemFile::Sync(fd);
    result += created.close();
    // The data are on disk before the name moves, so after a crash the name holds either the
    // old or the new content, whole.
    if (result.error == 0 &&
        ::renameat(folder.fd, temporary.constData(), folder.fd, name.constData()) != 0)
        result += errno;
    if (result.error != 0)
        ::unlinkat(folder.fd, temporary.constData(), 0);
    // A folder with the sticky bit lets only the file's owner replace it.
    if (isRefusal(result.error))
        return overwrite(old, bytes);
    strategy = SaveStrategy::ReplaceByRename;
    return result.error;
}

} // namespace

namespace SafeFile::Steps {

int Save(const QByteArray& path, const QByteArray& bytes, FileKinds kinds, SaveStrategy* strategy) {
    SaveStrategy used = SaveStrategy::ReplaceByRename;
    if (strategy)
        *strategy = used;
    if (path.isEmpty())
        return ENOENT; // what opening it would say, before a folder is made up
    if (const int refused = refusedByName(path, kinds))
        return refused;
    // Opened without waiting: a pipe without a reader is refused at once (ENXIO).
    Descriptor file(SystemFile::Open(path.constData(), O_WRONLY | O_NONBLOCK));
    bool madeHere = false;
    if (file.fd < 0 && errno == ENOENT) {
        // Made only where nothing stands. A link that points nowhere is not written through, as
        // cp refuses it: what it points to may be anywhere.
        file.fd =
            SystemFile::Open(path.constData(), O_WRONLY | O_NONBLOCK | O_CREAT | O_EXCL, 0666);
        madeHere = file.fd >= 0;
        struct stat link;
        if (file.fd < 0 && errno == EEXIST && ::lstat(path.constData(), &link) == 0 &&
            S_ISLNK(link.st_mode))
            return DanglingLinkError;
        if (file.fd < 0 && errno == EEXIST)
            file.fd = SystemFile::Open(path.constData(), O_WRONLY | O_NONBLOCK | O_CREAT, 0666);
    }
    struct stat st;
    if (const int refused = judgeOpened(file.fd, kinds, st))
        return refused;
    int error = 0;
    if (!S_ISREG(st.st_mode)) {
        used = SaveStrategy::Stream;
        FirstError result;
        result += waitForTransfers(file.fd);
        if (result.error == 0)
            result += SystemFile::WriteAll(file.fd, bytes.constData(), bytes.size());
        result += file.close();
        error = result.error;
    } else if (madeHere) {
        used = SaveStrategy::NewFile;
        error = fillNewFile(file, path, bytes);
    } else {
        error = replace(file, bytes, used);
    }
    if (strategy)
        *strategy = used;
    return error;
}

int Create(const QByteArray& path, const QByteArray& bytes) {
    if (path.isEmpty())
        return ENOENT;
    // O_EXCL also refuses a link, wherever it points.
    Descriptor file(SystemFile::Open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0666));
    if (file.fd < 0)
        return errno;
    return fillNewFile(file, path, bytes);
}

int Read(const QByteArray& path, qint64 readLimit, FileKinds kinds, FileContent* content) {
    *content = {{}, 0};
    if (const int refused = refusedByName(path, kinds))
        return refused;
    // The window never waits for a pipe's writer; korvu does, as a pipe it is given is its input.
    const int wait = kinds == FileKinds::RegularOnly ? O_NONBLOCK : 0;
    Descriptor file(SystemFile::Open(path.constData(), O_RDONLY | wait));
    struct stat st;
    if (const int refused = judgeOpened(file.fd, kinds, st))
        return refused;
    const bool regular = S_ISREG(st.st_mode);
    const qint64 limit = qMax<qint64>(readLimit, 0);

    QByteArray bytes;
    qint64 got = 0;
    bool atEnd = false;
    int error = 0;
    while (error == 0 && !atEnd && got < limit) {
        if (got == bytes.size()) {
            const qint64 guess = regular && got == 0 ? qint64(st.st_size) + 1 : 2 * got;
            bytes.resize(qsizetype(qMin(limit, qMax<qint64>(guess, 64 * 1024))));
        }
        const ssize_t n = ::read(file.fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno != EINTR)
            error = errno;
        atEnd = n == 0;
        got += qMax<ssize_t>(n, 0);
    }
    bytes.truncate(qsizetype(got));
    const int closeError = file.close();
    if (error == 0)
        error = closeError;
    if (error != 0)
        return error;
    // Stopped at the limit, a plain file still tells its whole length; anything else has the
    // length that was read.
    const qint64 size = regular && !atEnd ? qMax<qint64>(st.st_size, got) : got;
    *content = {bytes, size};
    return 0;
}

} // namespace SafeFile::Steps

namespace {

// Why folder cannot take new files, as the system tells it.
int folderRefusal(const QByteArray& folder) {
    struct stat st {};
    if (::stat(folder.constData(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return errno;
    return 0;
}

} // namespace

namespace SafeFile {

SystemError FolderRefusal(const QByteArray& folder) {
    const int error = folderRefusal(folder);
    SystemError refusal = SystemErrorOf(error);
    if (error == ENOENT)
        refusal.cause = SystemCause::FolderMissing;
    return refusal;
}

SystemError OutputRefusal(const QByteArray& path) {
    if (const SystemError refusal = FolderRefusal(FolderOf(path)))
        return refusal;
    struct stat st {};
    if (::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return SystemErrorOf(EISDIR);
    return {};
}

} // namespace SafeFile
