#include "DeviceLock.h"

// Windows keeps a port to one program by itself: opening a port in use fails. There are no lock
// files to judge, and the port's name is the device's own.

DeviceLock DeviceLock::Prepare(const QString& port) {
    DeviceLock lock;
    lock.m_port = port;
    lock.m_device = port;
    return lock;
}

void DeviceLock::verifyOpened(const SerialPort& opened) const {
    Q_UNUSED(opened);
}
