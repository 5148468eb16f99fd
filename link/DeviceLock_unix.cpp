#include "link/DeviceLock.h"

#include "link/EComPort.h"
#include "link/PortDevice.h"

#include <QCoreApplication>
#include <QFile>
#include <QSerialPort>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef KORVU_TEST_PORT_GUARD
#include <cstdio>
#include <cstdlib>
#include <sys/sysmacros.h>
#endif

namespace {

// How often a lock made by another program between our judgement and our own is judged in turn.
constexpr int LockAttempts = 3;

#ifdef KORVU_TEST_PORT_GUARD
// A test run lets the programs it starts open pseudo-terminals and the null devices only: no
// byte of the suite reaches a port of the machine. Any other device ends the program at once,
// named, before it is opened.
void guardTestPorts(const QString& port, const struct stat& st) {
    if (qEnvironmentVariableIsEmpty("KORVU_TEST_PTYS_ONLY") || !S_ISCHR(st.st_mode))
        return;
    const unsigned kind = major(st.st_rdev);
    // 136 to 143: pseudo-terminals; 1: /dev/null, /dev/zero, /dev/full.
    if ((kind >= 136 && kind <= 143) || kind == 1)
        return;
    std::fprintf(stderr, "korvu test guard: %s is a port the test did not make\n",
                 QFile::encodeName(port).constData());
    std::fflush(stderr);
    std::_Exit(99);
}
#endif

// Judges what stands under a lock's name and takes a stale lock away; raises EBUSY where a lock
// stands in the way.
void judge(const QString& path, const QString& port, bool takeStaleAway) {
    const LockFile judged = LockFile::Judge(path);
    if (judged.standsInTheWay())
        throw EComPort(EComPort::Failed::Open, EBUSY, port);
    if (takeStaleAway && judged.state() == LockFile::State::Stale && !judged.removeStale())
        throw EComPort(EComPort::Failed::Open, EBUSY, port);
}

} // namespace

DeviceLock DeviceLock::Take(const QString& port) {
    DeviceLock lock;
    lock.m_port = port;
    const PortDevice named = DeviceOfPort(port);
    lock.m_device = named.device;
    struct stat st {};
    if (::stat(QFile::encodeName(named.path).constData(), &st) != 0)
        throw EComPort(EComPort::Failed::Open, errno, port);
#ifdef KORVU_TEST_PORT_GUARD
    guardTestPorts(port, st);
#endif
    lock.m_characterDevice = S_ISCHR(st.st_mode);
    lock.m_rdev = quint64(st.st_rdev);

    // Where no file may grow (ulimit -f), no lock can be written: say so before anything is made.
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < rlim_t(LockFile::MaxBytes))
        throw EComPort(EComPort::Failed::Open, EFBIG, port);

    // A lock a program may hold under the name it was given is honoured; it is not ours to take
    // over, stale or not.
    const QString deviceName = LockFileName(lock.m_device);
    const QString givenName = LockFileName(named.path);
    if (givenName != deviceName) {
        const QString folder = LockFile::FolderFor(givenName);
        if (!folder.isEmpty())
            judge(folder + u'/' + givenName, port, false);
    }
    // The serial layer's own lock goes by the name it opens: nothing may stand there but a stale
    // lock of its own kind.
    const QString openName = LockFileName(lock.openName());
    if (const QString folder = LockFile::FolderFor(openName); !folder.isEmpty())
        judge(folder + u'/' + openName, port, true);

    const QString folder = LockFile::FolderFor(deviceName);
    if (folder.isEmpty())
        throw EComPort(EComPort::Failed::Open, EACCES, port);
    lock.m_lockFile = folder + u'/' + deviceName;
    const QByteArray native = QFile::encodeName(lock.m_lockFile);
    const QByteArray content =
        QByteArray::number(QCoreApplication::applicationPid()).rightJustified(10) + '\n';
    for (int attempt = 1;; ++attempt) {
        judge(lock.m_lockFile, port, true);
        RunHook(Moment::BeforeLock);
        // Made only where nothing stands under the name: a lock another program made since the
        // judgement stays, and is judged in turn.
        const int fd =
            ::open(native.constData(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST && attempt < LockAttempts)
                continue;
            throw EComPort(EComPort::Failed::Open, errno == EEXIST ? EBUSY : errno, port);
        }
        struct stat made {};
        errno = 0;
        const bool written =
            ::write(fd, content.constData(), size_t(content.size())) == ssize_t(content.size()) &&
            ::fstat(fd, &made) == 0;
        const int error = errno ? errno : EIO;
        ::close(fd);
        if (!written) {
            ::unlink(native.constData());
            throw EComPort(EComPort::Failed::Open, error, port);
        }
        lock.m_held = true;
        lock.m_lockInode = quint64(made.st_ino);
        lock.m_lockFileSystem = quint64(made.st_dev);
        break;
    }
    return lock;
}

QString DeviceLock::openName() const {
    // The device by a path of its own, /proc/PID/root/dev/...: the same device, and the serial
    // layer's lock named after that path ("LCK.._proc_PID_root_dev_ttyUSB0"), which no other
    // program uses. Without /proc the device's own name: the serial layer then replaces our
    // lock with its own.
    const QString root = QStringLiteral("/proc/%1/root").arg(QCoreApplication::applicationPid());
    if (::access(QFile::encodeName(root).constData(), F_OK) != 0)
        return m_device;
    return root + m_device;
}

void DeviceLock::verifyOpened(const QSerialPort& opened) const {
    struct stat st {};
    if (!m_characterDevice)
        return;
    if (::fstat(int(opened.handle()), &st) != 0 || !S_ISCHR(st.st_mode) ||
        quint64(st.st_rdev) != m_rdev)
        throw EComPort(EComPort::Failed::Open, ENXIO, m_port);
}

void DeviceLock::release() {
    if (!m_held)
        return;
    m_held = false;
    // Only the file we made: one put in its place (by root) stays.
    const QByteArray native = QFile::encodeName(m_lockFile);
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0 && quint64(st.st_ino) == m_lockInode &&
        quint64(st.st_dev) == m_lockFileSystem)
        ::unlink(native.constData());
}
