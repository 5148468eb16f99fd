#pragma once

#include <QList>
#include <QString>

// A port the setup dialog offers: the name to open and what the system says of it.
struct PortChoice {
    QString name;
    QString description;
    bool operator==(const PortChoice&) const = default;
};

// A port as the system lists it: its name ("ttyUSB0"), its device ("/dev/ttyUSB0") and the
// adapter's description.
struct ListedPort {
    QString name;
    QString device;
    QString description;
};

// A stable name of an adapter (a link under /dev/serial/by-id) and the device it leads to, empty
// when it leads nowhere.
struct StableName {
    QString name;
    QString device;
};

// A text the system gives about a port, kept to one printable line.
QString OneLine(QString text);

// Every listed port and every stable name, sorted by name. A stable name carries the description
// of the adapter it leads to and its device ("FT232R USB UART (ttyUSB0)"); texts from the system
// are kept to one printable line.
QList<PortChoice> PortChoices(const QList<ListedPort>& listed, const QList<StableName>& stable);

// The ports the system lists now and the stable names in the folder that lead to a device.
// Nothing is opened.
QList<PortChoice>
AvailablePortChoices(const QString& stableFolder = QStringLiteral("/dev/serial/by-id"));
