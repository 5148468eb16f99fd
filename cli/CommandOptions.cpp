/*
 * Turns the options that commands share into settings, port lists and help texts. LineOptions
 * reads rate, flow control and trace, and PortOptionsOf builds on it by finding a port: --port
 * first, then KORVU_PORT, then the commander's settings through FallbackPort. Wrong or missing
 * values become usage errors, while a settings file that exists but cannot be read ends the
 * command with a FileError.
 */
#include "cli/CommandOptions.h"

#include "cli/Causes.h"
#include "cli/CliError.h"
#include "cli/Console.h"
#include "link/ComTypes.h"
#include "storage/PortSettingsFile.h"
#include "storage/SafeFile.h"
#include "storage/SettingsLocation.h"

#include <QDir>
#include <QFile>

#include <cerrno>

// The file is only read, and not at all from a folder that another user could change.
PortFallback FallbackPort() {
    // An empty KORVU_PORT counts as unset. A name in it ends the search before the settings folder
    // is even looked up.
    const QString named = QFile::decodeName(qgetenv("KORVU_PORT"));
    if (!named.isEmpty())
        return {named, QStringLiteral("KORVU_PORT"), {}};
    const QString folder = UserSettingsFolder(ConfigEnvironment::FromProcess());
    // The folder is judged before any file in it is opened. A refusal is not thrown: the port
    // stays empty and the reason goes back to PortOptionsOf, which adds it to its usage error.
    if (const QString reason = SettingsFolderRefusalReason(folder); !reason.isEmpty())
        return {{},
                {},
                QStringLiteral("The commander's terminal.ini was not read: its folder %1 is not "
                               "used. %2")
                    .arg(ShownName(QFile::encodeName(QDir::cleanPath(QDir(folder).absolutePath()))),
                         reason)};
    // Read here first, so that a file that cannot be read is told as korvu tells a file's failure.
    const QByteArray file = QFile::encodeName(QDir(folder).filePath(PortSettingsFile::FileName));
    FileContent content;
    // Asks for one byte more than the limit, so that a file of exactly MaxFileSize bytes can be
    // told from a longer one.
    SystemError error =
        SafeFile::TryReadFile(file, TMemIniFile::MaxFileSize + 1, FileKinds::RegularOnly, &content);
    // Being too large is made an error like the others, so the one message below covers it as
    // well.
    if (!error && content.size > TMemIniFile::MaxFileSize)
        error = {SystemCause::TooLarge, EFBIG};
    // A missing file is let through, since having no settings is normal. Other errors stop here
    // instead of passing for a file that names no port.
    if (error && !error.missing())
        throw CliError(ExitCode::FileError,
                       QStringLiteral("cannot read the commander's settings %1: %2")
                           .arg(ShownName(file), CauseText(error)));
    const PortSettingsFile settings(folder);
    const QString kept = settings.Read({}).port;
    if (kept.isEmpty())
        return {};
    return {kept, settings.FilePath(), {}};
}

namespace {

// PortOptionsHelp searches this text for " (required" and the line break right after it. If that
// wording or the break moves, its replacement silently does nothing.
const char* const PortHelp = R"TXT(
Port options:
  --port PORT    the serial port: a name from "korvu ports" or a device path (required
                 unless KORVU_PORT or the commander's terminal.ini names it; --trace says
                 which was taken)
)TXT";

// The defaults named here are set in LineOptions, so the two have to be changed together.
const char* const LineHelp =
    R"TXT(  --baud RATE    the line's rate: 110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200,
                 38400, 56000, 57600, 115200, 128000, 153600, 230400, 250000, 256000,
                 460800, 500000, 512000, 600000, 750000, 921600, 1000000, 1500000,
                 2000000 or 3000000 (default 9600); 8 data bits, no parity, 1 stop bit
  --flow MODE    flow control: None, Hardware or Software (default None). Software takes
                 the bytes 11 and 13 as its own signals: programs holding them cannot pass
  --trace        every byte on the line to stderr as it goes: milliseconds since start,
                 the port, "out" (to the calculator) or "in", the bytes in hex and as text
  -h, --help     this text
)TXT";

} // namespace

QList<OptionRule> WithLineOptions(const QList<OptionRule>& own) {
    return QList<OptionRule>{PortOption, BaudOption, FlowOption, TraceOption} + own;
}

QByteArray RequiredValue(const QString& command, const Arguments& arguments, const char* name) {
    const QByteArray value = arguments.value(name);
    if (value.isEmpty())
        UsageError(command, QStringLiteral("--%1 is required").arg(QLatin1String(name)));
    return value;
}

// Repeated names stay in the list, and nothing here checks that such a port exists.
QStringList PortsGiven(const Arguments& arguments) {
    QStringList ports;
    for (const QByteArray& port : arguments.values("port"))
        ports << QFile::decodeName(port);
    return ports;
}

QStringList PortsSkipped(const Arguments& arguments) {
    QStringList ports;
    for (const QByteArray& port : arguments.values("skip"))
        ports << QFile::decodeName(port);
    // The variable adds to the --skip options and does not replace them. Empty pieces are dropped,
    // so "a::b:" gives a and b, and an unset variable gives nothing.
    for (const QByteArray& port : qgetenv("KORVU_SKIP").split(':')) {
        if (!port.isEmpty())
            ports << QFile::decodeName(port);
    }
    return ports;
}

QString SkipOptionHelp() {
    return QStringLiteral(
        "  --skip PORT   leave this port out, also one the system lists (a name from \"korvu\n"
        "                ports\" or a device path); may be given more than once. KORVU_SKIP\n"
        "                leaves out the ports it lists, separated by \":\"\n");
}

bool OnlyPortsGiven(const QString& command, const Arguments& arguments) {
    if (!arguments.isSet("only"))
        return false;
    // Without a port given, --only would leave no port to ask.
    if (arguments.values("port").isEmpty())
        UsageError(command, QStringLiteral("--only goes with --port"));
    return true;
}

QString SurveyOptionsHelp() {
    return QStringLiteral("  --only        ask only the ports given with --port, none that the "
                          "system lists\n") +
           SkipOptionHelp() + QStringLiteral("\nLine options:\n") + LineOptionsHelp();
}

// The index must be within the positional arguments. runCommand has already made sure of those
// below the entry's fewest; for an optional one the caller has to check the count first.
FileArg FileArgument(const Arguments& arguments, int index) {
    return {arguments.positionals().at(index)};
}

PortOptions LineOptions(const QString& command, const Arguments& arguments) {
    PortOptions options;
    // An empty port is no error here; PortOptionsOf takes it as the sign to look elsewhere.
    options.port = QFile::decodeName(arguments.value("port"));
    const QString rate = QString::fromLocal8Bit(arguments.value("baud", "9600"));
    // The rate has to come back from BaudRateToStr as it was typed: 9600 passes, "09600" is a
    // usage error.
    options.baudRate = StrToBaudRate(rate);
    // Only the named rates: StrToBaudRate's fallback would hide a typing error.
    if (options.baudRate == brCustom ||
        BaudRateToStr(options.baudRate).compare(rate, Qt::CaseInsensitive) != 0)
        UsageError(command, QStringLiteral("unknown baud rate '%1'").arg(rate));
    const QString mode = QString::fromLocal8Bit(arguments.value("flow", "None"));
    options.flowControl = StrToFlowControl(mode);
    // fcCustom counts as an unknown mode, so it cannot be chosen by any spelling.
    if (options.flowControl == fcCustom)
        UsageError(
            command,
            QStringLiteral("unknown flow control '%1' (None, Hardware or Software)").arg(mode));
    options.trace = arguments.isSet("trace");
    return options;
}

PortOptions PortOptionsOf(const QString& command, const Arguments& arguments) {
    PortOptions options = LineOptions(command, arguments);
    // With --port given, neither the environment nor the settings file is consulted, so a broken
    // settings file cannot fail the command.
    if (!options.port.isEmpty())
        return options;
    const PortFallback taken = FallbackPort();
    if (taken.port.isEmpty())
        UsageError(command, QStringLiteral("--port is required (or set KORVU_PORT)") +
                                (taken.refusal.isEmpty() ? QString()
                                                         : QStringLiteral("\n  ") + taken.refusal));
    options.port = taken.port;
    // Told only for a port that was not on the command line, and on stderr, so that results on
    // stdout stay unmixed.
    if (options.trace)
        PrintErr(QStringLiteral("korvu: port %1 (from %2)")
                     .arg(ShownName(QFile::encodeName(options.port)),
                          ShownName(QFile::encodeName(taken.from))));
    return options;
}

QString PortOptionsHelp(const char* whenNeeded) {
    // The replaced piece includes its line break, so whenNeeded must bring its own, or the next
    // help line joins this one.
    return QString::fromUtf8(PortHelp).replace(QStringLiteral(" (required\n"),
                                               QString::fromUtf8(whenNeeded)) +
           LineOptionsHelp();
}

QString LineOptionsHelp() {
    return QString::fromUtf8(LineHelp);
}
