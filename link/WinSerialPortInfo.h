#pragma once

#include <QList>
#include <QString>

// A serial port that Windows lists, with the members of Qt's port information that the link
// code uses. The ports are those of the registry's SERIALCOMM map, where every serial driver
// enters its ports.
class WinSerialPortInfo {
public:
    // Sorted by name, COM2 before COM10.
    static QList<WinSerialPortInfo> availablePorts();

    QString portName() const { return m_portName; }
    // The name the port is opened by: \\.\COM3.
    QString systemLocation() const { return QStringLiteral("\\\\.\\") + m_portName; }
    // The driver's name of the device: \Device\Serial0.
    QString description() const { return m_description; }
    QString manufacturer() const { return {}; }

private:
    QString m_portName;
    QString m_description;
};
