#include "link/LockFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads at most limit bytes of an open file; false on a failed read.
bool readSome(int fd, qint64 limit, QByteArray* out) {
    QByteArray bytes(limit, Qt::Uninitialized);
    qint64 got = 0;
    while (got < limit) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(limit - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    *out = bytes;
    return true;
}

// A small file of the process table, read as the lock is: a plain file only, a few bytes.
QByteArray readSmall(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray bytes;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !readSome(fd, 256, &bytes))
        bytes.clear();
    ::close(fd);
    return bytes;
}

bool processRuns(qint64 pid, const QString& procRoot) {
    if (QFileInfo::exists(QStringLiteral("%1/%2").arg(procRoot).arg(pid)))
        return true;
    // Where the process table hides other users' processes, the system still knows the id.
    return procRoot == u"/proc" && pid <= INT_MAX && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

LockFile LockFile::Judge(const QString& path, const QString& procRoot) {
    LockFile lock;
    lock.m_file = path;
    const QByteArray native = QFile::encodeName(path);
    // Looked at before it is opened: a device planted under the name is never opened.
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) {
        if (errno != ENOENT) {
            lock.m_state = State::Unreadable;
            lock.m_error = errno;
        }
        return lock;
    }
    lock.m_fileType = unsigned(st.st_mode & S_IFMT);
    if (!S_ISREG(st.st_mode)) {
        lock.m_state = State::NotAFile;
        return lock;
    }
    // The file may be replaced between the look and the open: judged is what was opened.
    const int fd =
        ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        lock.m_state = errno == ELOOP ? State::NotAFile : State::Unreadable;
        lock.m_fileType = errno == ELOOP ? unsigned(S_IFLNK) : lock.m_fileType;
        lock.m_error = errno;
        return lock;
    }
    QByteArray content;
    bool read = ::fstat(fd, &st) == 0;
    if (read && S_ISREG(st.st_mode) && st.st_size <= MaxBytes)
        read = readSome(fd, MaxBytes + 1, &content);
    const int readError = errno;
    ::close(fd);
    lock.m_fileType = unsigned(st.st_mode & S_IFMT);
    lock.m_inode = quint64(st.st_ino);
    lock.m_deviceOfFile = quint64(st.st_dev);
    lock.m_changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    if (!read) {
        lock.m_state = State::Unreadable;
        lock.m_error = readError;
    } else if (!S_ISREG(st.st_mode)) {
        lock.m_state = State::NotAFile;
    } else if (st.st_size > MaxBytes || content.size() > MaxBytes) {
        lock.m_state = State::TooLarge;
    } else if ((lock.m_pid = ProcessId(content)) == 0) {
        lock.m_state = State::NoProcess;
    } else if (processRuns(lock.m_pid, procRoot)) {
        lock.m_state = State::Held;
        lock.m_program = QString::fromLocal8Bit(
            readSmall(QStringLiteral("%1/%2/comm").arg(procRoot).arg(lock.m_pid)).trimmed());
        if (lock.m_program.isEmpty())
            lock.m_program = NameInLock(content);
    } else {
        lock.m_state = State::Stale;
    }
    return lock;
}

QString LockFile::notAFileKind() const {
    switch (m_fileType) {
    case S_IFIFO:
        return QStringLiteral("a named pipe");
    case S_IFDIR:
        return QStringLiteral("a folder");
    case S_IFCHR:
    case S_IFBLK:
        return QStringLiteral("a device");
    case S_IFSOCK:
        return QStringLiteral("a socket");
    case S_IFLNK:
        return QStringLiteral("a symbolic link");
    default:
        break;
    }
    return QStringLiteral("no plain file");
}

bool LockFile::removeStale() const {
    if (m_state != State::Stale)
        return false;
    // Only the file that was judged: a lock another program made meanwhile stays.
    struct stat st {};
    const QByteArray native = QFile::encodeName(m_file);
    if (::lstat(native.constData(), &st) != 0)
        return errno == ENOENT;
    // A new file may get the old one's inode number at once; not its change time as well.
    if (quint64(st.st_ino) != m_inode || quint64(st.st_dev) != m_deviceOfFile ||
        qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec != m_changedNs)
        return false;
    return ::unlink(native.constData()) == 0 || errno == ENOENT;
}
