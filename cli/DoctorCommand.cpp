#include "Causes.h"
#include "Commands.h"
#include "Console.h"
#include "PortDiagnosis.h"
#include "TComPort.h"

#include <QFile>
#include <QSerialPortInfo>

namespace {

// Looks at one port, then opens and closes it; true when it opens.
bool examine(const QString& port) {
    PrintOut(ShownName(QFile::encodeName(port)));
    std::optional<EComPort> failure;
    {
        TComPort probe;
        probe.SetPort(port);
        try {
            probe.Open();
        } catch (const EComPort& error) {
            failure = error;
        }
    }
    const PortDiagnosis diagnosis = PortDiagnosis::Diagnose(port, failure);
    for (const QString& line : diagnosis.report())
        PrintOut(QStringLiteral("  ") + line);
    if (!failure) {
        PrintOut(QStringLiteral("  open: ok"));
        return true;
    }
    // The cause, then what stands in the way on a line of its own.
    const QStringList cause = PortCause(port, *failure).split(u'\n');
    PrintOut(QStringLiteral("  open: fails: ") + cause.constFirst());
    for (const QString& line : cause.mid(1))
        PrintOut(QStringLiteral("  => ") + line.trimmed());
    return false;
}

} // namespace

ExitCode DoctorCommand(const QStringList& ports) {
    QStringList names = ports;
    if (names.isEmpty()) {
        for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
            names << info.systemLocation();
    }
    if (names.isEmpty()) {
        // What there is to say without a port: attached adapters and the braille service.
        const PortDiagnosis diagnosis = PortDiagnosis::Diagnose(QString());
        PrintOut(QStringLiteral("The system lists no serial port."));
        PrintOut(
            diagnosis.attached().isEmpty()
                ? QStringLiteral("No serial adapter is attached (nothing in /dev/serial/by-id).")
                : QStringLiteral("Attached: ") + diagnosis.attached().join(QStringLiteral(", ")));
        if (diagnosis.brlttyRunning())
            PrintOut(QStringLiteral("brltty (the braille display service) is running: it takes "
                                    "USB serial adapters such as CH340 and CP210x for itself."));
        return ExitCode::PortError;
    }
    bool allOpen = true;
    for (const QString& name : names)
        allOpen = examine(name) && allOpen;
    return allOpen ? ExitCode::Ok : ExitCode::PortError;
}
