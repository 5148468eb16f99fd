#pragma once

#include <QString>

// A port's name as a person gives it ("ttyUSB0", "/dev/ttyUSB0", a link to a device,
// "/dev/serial/by-id/usb-...") and the device it leads to. Every place that takes a port by its
// device (its lock, the diagnosis, the ports a survey asks or leaves out, two names of one port)
// goes through here, so that one name means one device everywhere.
struct PortDevice {
    // The name as a path: as the serial layer takes it, a name that starts with neither "/",
    // "./" nor "../" is a device of /dev ("ttyS0" is /dev/ttyS0, never a file of the working
    // folder; "pts/3" is /dev/pts/3).
    QString path;
    // The device itself, every link followed; the path where nothing stands under it.
    QString device;
    bool exists = false;
};

// The device of port. devRoot is where /dev is read from (tests point it at a folder of their
// own); the device is still named under /dev. On Windows a port's name is its device.
PortDevice DeviceOfPort(const QString& port, const QString& devRoot = QStringLiteral("/dev"));
