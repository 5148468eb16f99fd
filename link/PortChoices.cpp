/*
 * Merges the ports the system lists with the stable link names into one sorted list of choices.
 * AvailablePortChoices collects both from the running system, and PortChoices does the matching
 * and wording on plain values alone, so it can be run without any hardware.
 */
#include "link/PortChoices.h"

#include "link/SerialPort.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

QString OneLine(QString text) {
    // Unprintable characters become spaces first, so that simplified() can fold them: "A", a line
    // break, "B" ends as "A B".
    for (QChar& c : text) {
        if (!c.isPrint())
            c = u' ';
    }
    return text.simplified();
}

QList<PortChoice> PortChoices(const QList<ListedPort>& listed, const QList<StableName>& stable) {
    QList<PortChoice> choices;
    for (const ListedPort& port : listed)
        choices.append({port.name, OneLine(port.description)});
    for (const StableName& link : stable) {
        const auto adapter =
            std::find_if(listed.begin(), listed.end(), [&link](const ListedPort& port) {
                // Without the check for empty, a link that leads nowhere would match a listed port
                // whose device is empty too.
                return !link.device.isEmpty() && port.device == link.device;
            });
        QString device = link.device;
        if (device.startsWith(QStringLiteral("/dev/")))
            device.remove(0, 5);
        const QString description =
            adapter == listed.end() ? QString() : OneLine(adapter->description);
        // When either part is empty, joining the two gives just the other one, without empty
        // brackets.
        choices.append(
            {link.name, description.isEmpty() || device.isEmpty()
                            ? OneLine(description + device)
                            : QStringLiteral("%1 (%2)").arg(description, OneLine(device))});
    }
    std::sort(choices.begin(), choices.end(),
              [](const PortChoice& a, const PortChoice& b) { return a.name < b.name; });
    return choices;
}

QList<PortChoice> AvailablePortChoices(const QString& stableFolder) {
    QList<ListedPort> listed;
    for (const SerialPortInfo& info : SerialPortInfo::availablePorts())
        listed.append({info.portName(), info.systemLocation(), info.description()});
    QList<StableName> stable;
    const QDir folder(stableFolder);
    // The links lead to device files, which QDir lists only with the System filter.
    for (const QFileInfo& link : folder.entryInfoList(QDir::Files | QDir::System, QDir::Name)) {
        // A link that leads nowhere names no port: its adapter is on its way out.
        const QString device = link.canonicalFilePath();
        if (!device.isEmpty())
            stable.append({folder.absoluteFilePath(link.fileName()), device});
    }
    return PortChoices(listed, stable);
}
