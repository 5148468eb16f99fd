#pragma once

#include "link/LockFile.h"
#include "link/SerialPort.h"

#include <QString>

#include <functional>

// The lock a serial line is taken under. It is named after the device the port's name leads to,
// not after the name itself, so that two names of one device (a link and its pseudo-terminal,
// /dev/serial/by-id/... and /dev/ttyUSB0) cannot both have the line. Whatever stands under the
// lock's name is judged before the device is opened: a running holder is honoured, only a lock
// whose process has ended is taken over. The lock is then made at once, in one step that fails
// where any file stands under its name, and held until the port is closed: no lock put there
// after the judgement is ever taken away.
class DeviceLock {
public:
    // Resolves port and judges its locks, then takes the device's lock for this process (its
    // id in ten places, as serial programs write it). Raises EComPort (step Open) where the
    // device cannot be looked at (its error), a lock stands in the way (EBUSY) or the lock
    // cannot be written (its error; EFBIG where no file may grow); takes a stale lock away.
    static DeviceLock Take(const QString& port);

    DeviceLock() = default;
    DeviceLock(DeviceLock&& other) noexcept;
    DeviceLock& operator=(DeviceLock&& other) noexcept;
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;
    // Takes our lock away, only where it is still the file we made.
    ~DeviceLock();

    // The device's own name.
    const QString& device() const { return m_device; }
    const QString& lockFile() const { return m_lockFile; }
    // The name the serial layer is to open: it leads to the device, and the serial layer's own
    // lock step goes by it. That step would judge the lock under the device's name by rules of
    // its own and take away a lock it thinks stale, also a running program's; named apart, it
    // leaves the device's lock to us.
    QString openName() const;
    // Raises EComPort (step Open, ENXIO) where the opened port is not the device the lock was
    // judged for: the name was pointed elsewhere between the look and the open.
    void verifyOpened(const SerialPort& opened) const;

    // For tests: runs once, just before the lock is made (after the judgement), or just before
    // the device is opened, then clears itself.
    enum class Moment { BeforeLock, BeforeOpen };
    static void SetNextHook(Moment moment, std::function<void()> hook);
    static void RunHook(Moment moment);

private:
    void release();

    QString m_port;
    QString m_device;
    QString m_lockFile;
    quint64 m_rdev = 0;
    bool m_characterDevice = false;
    // The lock file we made, known by its file's identity.
    bool m_held = false;
    quint64 m_lockInode = 0;
    quint64 m_lockFileSystem = 0;
};
