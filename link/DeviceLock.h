#pragma once

#include "LockFile.h"
#include "SerialPort.h"

#include <QString>

// The lock a serial line is taken under. It is named after the device the port's name leads to,
// not after the name itself, so that two names of one device (a link and its pseudo-terminal,
// /dev/serial/by-id/... and /dev/ttyUSB0) cannot both have the line. Whatever stands under the
// lock's name is judged before the device is opened: a running holder is honoured, only a lock
// whose process has ended is taken over.
class DeviceLock {
public:
    // Resolves port (a bare name is a device of /dev) and judges its locks. Raises EComPort (step
    // Open) where the device cannot be looked at (its error), a lock stands in the way (EBUSY) or
    // no lock could be written (EFBIG); takes a stale lock away.
    static DeviceLock Prepare(const QString& port);

    // The device's own name, for the open: what the serial layer names its lock after.
    const QString& device() const { return m_device; }
    const QString& lockFile() const { return m_lockFile; }
    // Raises EComPort (step Open, ENXIO) where the opened port is not the device the lock was
    // judged for: the name was pointed elsewhere between the look and the open.
    void verifyOpened(const SerialPort& opened) const;

private:
    QString m_port;
    QString m_device;
    QString m_lockFile;
    quint64 m_rdev = 0;
    bool m_characterDevice = false;
};
