#include "link/DeviceLock.h"

// Windows keeps a port to one program by itself: opening a port in use fails. There are no lock
// files to judge or make, and the port's name is the device's own.

DeviceLock DeviceLock::Take(const QString& port) {
    DeviceLock lock;
    lock.m_port = port;
    lock.m_device = port;
    return lock;
}

QString DeviceLock::openName() const {
    return m_device;
}

void DeviceLock::verifyOpened(const SerialPort& opened) const {
    Q_UNUSED(opened);
}

void DeviceLock::release() {
    m_held = false;
}
