#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Where the check looks. Tests point them at a folder and a udevadm of their own.
struct ModemManagerSources {
    QString proc = QStringLiteral("/proc");
    // udev's database: one file per device, "c<major>:<minor>", its properties on "E:" lines.
    QString udevData = QStringLiteral("/run/udev/data");
    // The device's properties, "KEY=VALUE" a line, as "udevadm info --query=property" prints
    // them; nothing where they cannot be had. Asked only where the database has no file.
    std::function<std::optional<QByteArray>(const QString& device)> udevProperties =
        UdevadmProperties;

    static std::optional<QByteArray> UdevadmProperties(const QString& device);
};

// Whether ModemManager runs and may probe a serial port as a modem: on a new USB serial adapter
// it sends AT commands and holds the port for some seconds, which a calculator takes as noise
// and another program as "in use". A udev rule that sets ID_MM_DEVICE_IGNORE keeps it off.
// Nothing is started and no service is asked: only /proc and udev's own records are read.
class ModemManagerCheck {
public:
    // device: the port as the system names it ("/dev/ttyUSB0"); empty for none.
    static ModemManagerCheck Check(const QString& device, const ModemManagerSources& sources = {});

    bool running() const { return m_running; }
    // Whether udev marks the device with ID_MM_DEVICE_IGNORE; unknown where udev has no record.
    std::optional<bool> ignored() const { return m_ignored; }
    // "ModemManager: ..." for a report on the port.
    QString reportLine() const;
    // What to do, naming the example rule; empty where ModemManager is no concern.
    QString advice(const QString& exampleRule) const;

private:
    bool m_running = false;
    std::optional<bool> m_ignored;
};
