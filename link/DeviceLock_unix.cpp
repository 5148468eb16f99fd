#include "DeviceLock.h"

#include "EComPort.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPort>

#include <cerrno>
#include <sys/resource.h>
#include <sys/stat.h>

DeviceLock DeviceLock::Prepare(const QString& port) {
    DeviceLock lock;
    lock.m_port = port;
    lock.m_device = port;
    const QString given = port.contains(u'/') ? port : QStringLiteral("/dev/") + port;
    struct stat st {};
    if (::stat(QFile::encodeName(given).constData(), &st) != 0)
        throw EComPort(EComPort::Failed::Open, errno, port);
    lock.m_characterDevice = S_ISCHR(st.st_mode);
    lock.m_rdev = quint64(st.st_rdev);
    const QString canonical = QFileInfo(given).canonicalFilePath();
    lock.m_device = canonical.isEmpty() ? given : canonical;

    // The device's lock, and one a program may hold under the name it was given.
    QStringList names{LockFileName(lock.m_device)};
    if (!names.contains(LockFileName(given)))
        names << LockFileName(given);
    for (const QString& name : names) {
        const QString folder = LockFile::FolderFor(name);
        if (folder.isEmpty())
            continue;
        const LockFile judged = LockFile::Judge(folder + u'/' + name);
        if (name == names.constFirst())
            lock.m_lockFile = judged.file();
        if (judged.standsInTheWay())
            throw EComPort(EComPort::Failed::Open, EBUSY, port);
        // Only the device's own stale lock is taken over; the serial layer makes the new one.
        if (judged.state() == LockFile::State::Stale && name == names.constFirst() &&
            !judged.removeStale())
            throw EComPort(EComPort::Failed::Open, EBUSY, port);
    }
    // Where no file may grow (ulimit -f), the lock cannot be written: say so before the open.
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < rlim_t(LockFile::MaxBytes))
        throw EComPort(EComPort::Failed::Open, EFBIG, port);
    return lock;
}

void DeviceLock::verifyOpened(const QSerialPort& opened) const {
    struct stat st {};
    if (!m_characterDevice)
        return;
    if (::fstat(int(opened.handle()), &st) != 0 || !S_ISCHR(st.st_mode) ||
        quint64(st.st_rdev) != m_rdev)
        throw EComPort(EComPort::Failed::Open, ENXIO, m_port);
}
