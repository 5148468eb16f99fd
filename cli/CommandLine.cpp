#include "CommandLine.h"

#include "Arguments.h"
#include "CliError.h"
#include "ComTypes.h"
#include "Commands.h"
#include "Console.h"
#include "HelpTexts.h"
#include "PortSettingsFile.h"
#include "SettingsLocation.h"
#include "config-korvu.h"

#include <QFile>

namespace {

const QString Program = QStringLiteral("korvu");

const OptionRule Help{"help", 'h'};
const OptionRule Port{"port", 0, true};
const OptionRule Baud{"baud", 0, true};
const OptionRule Flow{"flow", 0, true};
const OptionRule Trace{"trace"};
const OptionRule Output{"output", 'o', true};
const OptionRule Verify{"verify"};
const OptionRule All{"all"};
const OptionRule Dir{"dir", 0, true};

struct Command {
    QString name;
    Arguments arguments;
};

// The command's arguments, or nothing when only its help was asked for (and printed).
std::optional<Arguments> parse(const QString& command, const QList<QByteArray>& arguments,
                               QList<OptionRule> options, int fewest, int most) {
    options.prepend(Help);
    Arguments parsed = ParseArguments(command, arguments, options);
    if (parsed.isSet("help")) {
        WriteOut(CommandHelp(command).toUtf8());
        return std::nullopt;
    }
    const QList<QByteArray>& rest = parsed.positionals();
    if (rest.size() > most)
        UsageError(command,
                   QStringLiteral("unexpected argument '%1'").arg(ShownName(rest.at(most))));
    if (rest.size() < fewest)
        UsageError(command, QStringLiteral("missing file argument"));
    for (const QByteArray& file : rest) {
        if (file.isEmpty())
            UsageError(command, QStringLiteral("empty file name"));
    }
    return parsed;
}

QByteArray required(const QString& command, const Arguments& arguments, const char* name) {
    const QByteArray value = arguments.value(name);
    if (value.isEmpty())
        UsageError(command, QStringLiteral("--%1 is required").arg(QLatin1String(name)));
    return value;
}

// The line settings; the port itself only where one is given.
PortOptions lineOptions(const QString& command, const Arguments& arguments) {
    PortOptions options;
    options.port = QFile::decodeName(arguments.value("port"));
    const QString rate = QString::fromLocal8Bit(arguments.value("baud", "9600"));
    options.baudRate = StrToBaudRate(rate);
    // Only the named rates: StrToBaudRate's fallback would hide a typing error.
    if (options.baudRate == brCustom ||
        BaudRateToStr(options.baudRate).compare(rate, Qt::CaseInsensitive) != 0)
        UsageError(command, QStringLiteral("unknown baud rate '%1'").arg(rate));
    const QString mode = QString::fromLocal8Bit(arguments.value("flow", "None"));
    options.flowControl = StrToFlowControl(mode);
    if (options.flowControl == fcCustom)
        UsageError(
            command,
            QStringLiteral("unknown flow control '%1' (None, Hardware or Software)").arg(mode));
    options.trace = arguments.isSet("trace");
    return options;
}

// The port taken where --port is left out, and where it was found.
struct FallbackPort {
    QString port;
    QString from;
};

// KORVU_PORT, or else the port the commander keeps in the user's terminal.ini. The file is only
// read, and not at all from a folder that another user could change.
FallbackPort fallbackPort() {
    const QString named = QFile::decodeName(qgetenv("KORVU_PORT"));
    if (!named.isEmpty())
        return {named, QStringLiteral("KORVU_PORT")};
    const QString folder = UserSettingsFolder(ConfigEnvironment::FromProcess());
    if (!SettingsFolderRefusal(folder).isEmpty())
        return {};
    const PortSettingsFile settings(folder);
    const QString kept = settings.Read({}).port;
    if (kept.isEmpty())
        return {};
    return {kept, settings.FilePath()};
}

PortOptions portOptions(const QString& command, const Arguments& arguments) {
    PortOptions options = lineOptions(command, arguments);
    if (!options.port.isEmpty())
        return options;
    const FallbackPort fallback = fallbackPort();
    if (fallback.port.isEmpty())
        UsageError(command, QStringLiteral("--port is required (or set KORVU_PORT)"));
    options.port = fallback.port;
    if (options.trace)
        PrintErr(QStringLiteral("korvu: port %1 (from %2)")
                     .arg(ShownName(QFile::encodeName(options.port)),
                          ShownName(QFile::encodeName(fallback.from))));
    return options;
}

FileArg file(const Arguments& arguments, int index) {
    return {arguments.positionals().at(index)};
}

ExitCode diff(const QString& command, const QList<QByteArray>& arguments) {
    const auto parsed = parse(command, arguments, {Port, Baud, Flow, Trace}, 1, 2);
    if (!parsed)
        return ExitCode::Ok;
    const bool withoutPort = !parsed->isSet("port") && parsed->positionals().size() == 1 &&
                             !fallbackPort().port.isEmpty();
    if (parsed->isSet("port") || withoutPort) {
        if (parsed->positionals().size() > 1)
            UsageError(command, QStringLiteral("with --port one file only: the calculator's "
                                               "program is the other side"));
        return DiffCommand(portOptions(command, *parsed), file(*parsed, 0));
    }
    for (const char* option : {"baud", "flow", "trace"}) {
        if (parsed->isSet(option))
            UsageError(command, QStringLiteral("--%1 needs --port").arg(QLatin1String(option)));
    }
    if (parsed->positionals().size() < 2)
        UsageError(command, QStringLiteral("missing file argument: two files, or --port and "
                                           "one file"));
    const FileArg left = file(*parsed, 0), right = file(*parsed, 1);
    if (left.isStandardStream() && right.isStandardStream())
        UsageError(command, QStringLiteral("standard input ('-') can be one side only"));
    return DiffCommand(left, right);
}

ExitCode help(const QList<QByteArray>& arguments) {
    const auto parsed = parse(QStringLiteral("help"), arguments, {}, 0, 1);
    if (!parsed)
        return ExitCode::Ok;
    if (parsed->positionals().isEmpty()) {
        WriteOut(MainHelp().toUtf8());
        return ExitCode::Ok;
    }
    const QString command = ShownName(parsed->positionals().constFirst());
    const QString text = CommandHelp(command);
    if (text.isEmpty())
        UsageError({}, QStringLiteral("unknown command '%1'%2")
                           .arg(command, DidYouMean(command, CommandNames())));
    WriteOut(text.toUtf8());
    return ExitCode::Ok;
}

ExitCode dispatch(const QString& command, const QList<QByteArray>& arguments) {
    if (command == u"ports") {
        return parse(command, arguments, {}, 0, 0) ? PortsCommand() : ExitCode::Ok;
    }
    if (command == u"find") {
        const auto parsed = parse(command, arguments, {Port, Baud, Flow, Trace}, 0, 0);
        if (!parsed)
            return ExitCode::Ok;
        QStringList extra;
        for (const QByteArray& port : parsed->values("port"))
            extra << QFile::decodeName(port);
        return FindCommand(lineOptions(command, *parsed), extra);
    }
    if (command == u"read") {
        const auto parsed =
            parse(command, arguments, {Port, Baud, Flow, Trace, Output, Verify}, 0, 0);
        if (!parsed)
            return ExitCode::Ok;
        const PortOptions options = portOptions(command, *parsed);
        return ReadCommand(options, {required(command, *parsed, "output")},
                           parsed->isSet("verify"));
    }
    if (command == u"write") {
        const auto parsed = parse(command, arguments, {Port, Baud, Flow, Trace, Verify, All}, 1, 1);
        if (!parsed)
            return ExitCode::Ok;
        // Several ports, or every port that answers: each with its own transfer, all at once.
        if (parsed->isSet("all") || parsed->values("port").size() > 1) {
            QStringList ports;
            for (const QByteArray& port : parsed->values("port"))
                ports << QFile::decodeName(port);
            return MultiPortWriteCommand(lineOptions(command, *parsed), ports, parsed->isSet("all"),
                                         file(*parsed, 0), parsed->isSet("verify"));
        }
        const PortOptions options = portOptions(command, *parsed);
        return WriteCommand(options, file(*parsed, 0), parsed->isSet("verify"));
    }
    if (command == u"diff")
        return diff(command, arguments);
    if (command == u"backup") {
        const auto parsed = parse(command, arguments, {Port, Baud, Flow, Trace, Dir}, 0, 0);
        if (!parsed)
            return ExitCode::Ok;
        QStringList extra;
        for (const QByteArray& port : parsed->values("port"))
            extra << QFile::decodeName(port);
        if (parsed->isSet("dir") && parsed->value("dir").isEmpty())
            UsageError(command, QStringLiteral("empty folder name"));
        return BackupCommand(lineOptions(command, *parsed), extra, parsed->value("dir", "."));
    }
    if (command == u"doctor") {
        const auto parsed = parse(command, arguments, {Port}, 0, 0);
        if (!parsed)
            return ExitCode::Ok;
        QStringList ports;
        for (const QByteArray& port : parsed->values("port"))
            ports << QFile::decodeName(port);
        if (ports.isEmpty()) {
            const QString fallback = fallbackPort().port;
            if (!fallback.isEmpty())
                ports << fallback;
        }
        return DoctorCommand(ports);
    }
    if (command == u"list") {
        const auto parsed = parse(command, arguments, {}, 1, 1);
        return parsed ? ListCommand(file(*parsed, 0)) : ExitCode::Ok;
    }
    if (command == u"asm") {
        const auto parsed = parse(command, arguments, {Output}, 1, 1);
        if (!parsed)
            return ExitCode::Ok;
        return AsmCommand(file(*parsed, 0), {required(command, *parsed, "output")});
    }
    if (command == u"help")
        return help(arguments);
    if (command.startsWith(u'-'))
        UsageError({}, QStringLiteral("unknown option '%1'%2")
                           .arg(command, DidYouMean(command, {"--help", "--version"})));
    UsageError(
        {},
        QStringLiteral("unknown command '%1'%2").arg(command, DidYouMean(command, CommandNames())));
}

} // namespace

QString KorvuVersion() {
    return QStringLiteral(KORVU_VERSION);
}

int RunKorvu(const QList<QByteArray>& arguments) {
    try {
        if (arguments.size() < 2)
            UsageError({}, QStringLiteral("missing command"));
        const QString command = ShownName(arguments.at(1));
        if (command == u"-h" || command == u"--help") {
            WriteOut(MainHelp().toUtf8());
            return int(ExitCode::Ok);
        }
        if (command == u"--version") {
            PrintOut(Program + u' ' + KorvuVersion());
            return int(ExitCode::Ok);
        }
        return int(dispatch(command, arguments.mid(2)));
    } catch (const CliError& error) {
        PrintErr(Program + QStringLiteral(": ") + error.Message());
        return int(error.Code());
    } catch (const Exception& error) {
        PrintErr(Program + QStringLiteral(": ") + error.Message());
    } catch (const std::exception& error) {
        PrintErr(Program + QStringLiteral(": ") + QString::fromLocal8Bit(error.what()));
    }
    return int(ExitCode::Failure);
}
