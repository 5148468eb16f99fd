/*
 * Finds out what keeps serial ports from being used, one port after the other. Each is opened for
 * a moment and closed again, then diagnosed; facts, the result of the open and advice are printed
 * indented under its name. The ports come from the options, else from the fallback port, else from
 * the system's list. A failed open does not stop the round, but one is enough to make the exit
 * status PortError.
 */
#include "cli/Causes.h"
#include "cli/CommandOptions.h"
#include "cli/Console.h"
#include "cli/KorvuCommand.h"
#include "cli/SystemNotes.h"
#include "link/PortDiagnosis.h"
#include "link/SerialPort.h"
#include "link/SystemAdvice.h"
#include "link/TComPort.h"

#include <QFile>

namespace {

// Looks at one port, then opens and closes it; true when it opens. A port whose lock names a
// running program, or that is no lock at all, is not opened: the open judges the lock first.
bool examine(const QString& port) {
    PrintOut(ShownName(QFile::encodeName(port)));
    // Stays empty when the open succeeds; both the diagnosis and the printed result depend on it.
    std::optional<EComPort> failure;
    {
        // The probe is destroyed at the end of this block, before the diagnosis, so that the
        // command's own hold on the port is not there when Diagnose looks at it.
        TComPort probe;
        probe.SetPort(port);
        try {
            probe.Open();
        } catch (const EComPort& error) {
            // Copied, because the caught exception does not outlive its handler and the cause is
            // needed further down.
            failure = error;
        }
    }
    const PortDiagnosis diagnosis = PortDiagnosis::Diagnose(port, failure);
    for (const QString& line : diagnosis.report())
        PrintOut(QStringLiteral("  ") + line);
    const SystemNotes system = NotesOnSystem(diagnosis);
    for (const QString& line : system.report)
        PrintOut(QStringLiteral("  ") + line);
    // Advice is printed for a port that opens as well: a service such as ModemManager can disturb
    // a port that can be opened.
    if (!failure) {
        PrintOut(QStringLiteral("  open: ok"));
        for (const QString& line : system.advice)
            PrintOut(QStringLiteral("  => ") + line);
        return true;
    }
    // The cause, then what stands in the way on a line of its own.
    const QStringList cause = PortCause(port, *failure).split(u'\n');
    // split returns at least one element, even for an empty text, so constFirst has something to
    // read. A cause of "X\n  Y" becomes "open: fails: X" and then "=> Y", with the indentation
    // trimmed.
    PrintOut(QStringLiteral("  open: fails: ") + cause.constFirst());
    for (const QString& line : cause.mid(1))
        PrintOut(QStringLiteral("  => ") + line.trimmed());
    for (const QString& line : system.advice)
        PrintOut(QStringLiteral("  => ") + line);
    return false;
}

// What stands in the way of each port (every listed one where none is given); 4 when one of
// them cannot be opened.
ExitCode examineAll(const QStringList& ports) {
    QStringList names = ports;
    if (names.isEmpty()) {
        for (const SerialPortInfo& info : SerialPortInfo::availablePorts())
            names << info.systemLocation();
    }
    // Reached with no names only when none were given and the system lists none either.
    if (names.isEmpty()) {
        // What there is to say without a port: attached adapters and the braille service.
        const PortDiagnosis diagnosis = PortDiagnosis::Diagnose(QString());
        PrintOut(QStringLiteral("The system lists no serial port."));
        PrintOut(
            diagnosis.attached().isEmpty()
                ? QStringLiteral("No serial adapter is attached (nothing in /dev/serial/by-id).")
                : QStringLiteral("Attached: ") + diagnosis.attached().join(QStringLiteral(", ")));
        // A running brltty can be the very reason why an attached adapter has no port in the list.
        if (diagnosis.brlttyRunning())
            PrintOut(QStringLiteral("brltty (the braille display service) is running: it takes "
                                    "USB serial adapters such as CH340 and CP210x for itself. ") +
                     BrlttyAdvice());
        // No open has failed here, but there is no port to use, so the status is the same as for
        // one that fails.
        return ExitCode::PortError;
    }
    bool allOpen = true;
    // examine stands on the left of && on purpose: the other way round, the first failure would
    // short-circuit the rest and their ports would go unexamined. If the first of two ports fails
    // and the second opens, the result is false, then true && false, which stays false.
    for (const QString& name : names)
        allOpen = examine(name) && allOpen;
    return allOpen ? ExitCode::Ok : ExitCode::PortError;
}

ExitCode run(const QString&, const Arguments& arguments) {
    QStringList ports = PortsGiven(arguments);
    // Ports given as options win over the fallback. If that is empty too, the list stays empty and
    // examineAll turns to the system's ports.
    if (ports.isEmpty()) {
        const QString fallback = FallbackPort().port;
        if (!fallback.isEmpty())
            ports << fallback;
    }
    return examineAll(ports);
}

const QList<UsageForm> Usage{{Repeated(PortOption)}};

const char* const Help = R"TXT(
Looks at each PORT given, or without one at the port KORVU_PORT or the commander's
terminal.ini names, or else at every serial port the system lists, and prints what stands in
the way of using it:

  device     the device it names, its owner, group and mode, and whether this user may open it
  lock file  the port's lock file and the process it names, running or ended
  held by    other processes that have the device open, where this user can see them
  by-id      the stable names of the adapter under /dev/serial/by-id
  brltty     whether the braille display service runs (it takes CH340 and CP210x adapters)
  ModemManager  whether it runs, and whether a udev rule (ID_MM_DEVICE_IGNORE) keeps it
                off the port: it probes new adapters as modems

Then, unless its lock file stands in the way, it opens the port (no byte is sent) and, where
that fails, says why and what to do:
"sudo adduser USER dialout" and logging in again, the command that removes a lock file left
by an ended program, the program that holds the port, how to stop brltty, the example udev
rule for a port that only root may open and for keeping ModemManager off. Exit status 0 when
every port opens, 4 when one does not (or none is there).

  --port PORT   a port to look at; may be given more than once
  -h, --help    this text
)TXT";

} // namespace

// PortOption is the only option because the probe is given a port name and no line settings.
extern const KorvuCommand DoctorCommand{
    .name = "doctor",
    .options = {PortOption},
    .arguments = {},
    .usage = Usage,
    .takesKeptPort = true,
    .listed = {{"doctor [--port PORT]...", "why a port cannot be used, and the fix"}},
    .help = QString::fromUtf8(Help),
    .run = run,
};
