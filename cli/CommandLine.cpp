#include "CommandLine.h"

#include "CliError.h"
#include "ComTypes.h"
#include "Commands.h"
#include "Console.h"
#include "HelpTexts.h"

#include <QCommandLineParser>

namespace {

const QString Program = QStringLiteral("korvu");

[[noreturn]] void usage(const QString& command, const QString& message) {
    const QString hint = command.isEmpty() ? Program : Program + u' ' + command;
    throw CliError(ExitCode::Usage, message + QStringLiteral("\nTry '%1 --help'.").arg(hint));
}

struct Parsed {
    QCommandLineParser parser;
    QCommandLineOption help{{"h", "help"}};
    QCommandLineOption port{"port", {}, "PORT"};
    QCommandLineOption baud{"baud", {}, "RATE", "9600"};
    QCommandLineOption flow{"flow", {}, "MODE", "None"};
    QCommandLineOption output{{"o", "output"}, {}, "FILE"};
    QCommandLineOption verify{"verify"};
};

// The command's own arguments; false when only its help was asked for.
bool parse(Parsed& p, const QString& command, const QStringList& arguments,
           const QList<QCommandLineOption>& options, int positionals) {
    p.parser.addOption(p.help);
    p.parser.addOptions(options);
    if (!p.parser.parse(QStringList{Program} + arguments))
        usage(command, p.parser.errorText());
    if (p.parser.isSet(p.help)) {
        WriteOut(CommandHelp(command).toLocal8Bit());
        return false;
    }
    const QStringList rest = p.parser.positionalArguments();
    if (rest.size() > positionals)
        usage(command, QStringLiteral("unexpected argument '%1'").arg(rest.at(positionals)));
    if (rest.size() < positionals)
        usage(command, QStringLiteral("missing file argument"));
    for (const QString& file : rest) {
        if (file.isEmpty())
            usage(command, QStringLiteral("empty file name"));
    }
    return true;
}

QString required(Parsed& p, const QString& command, const QCommandLineOption& option) {
    const QString value = p.parser.value(option);
    if (value.isEmpty())
        usage(command, QStringLiteral("--%1 is required").arg(option.names().constLast()));
    return value;
}

PortOptions portOptions(Parsed& p, const QString& command) {
    PortOptions options;
    options.port = required(p, command, p.port);
    const QString rate = p.parser.value(p.baud);
    options.baudRate = StrToBaudRate(rate);
    // Only the named rates: StrToBaudRate's fallback would hide a typing error.
    if (options.baudRate == brCustom ||
        BaudRateToStr(options.baudRate).compare(rate, Qt::CaseInsensitive) != 0)
        usage(command, QStringLiteral("unknown baud rate '%1'").arg(rate));
    const QString mode = p.parser.value(p.flow);
    options.flowControl = StrToFlowControl(mode);
    if (options.flowControl == fcCustom)
        usage(command,
              QStringLiteral("unknown flow control '%1' (None, Hardware or Software)").arg(mode));
    return options;
}

void dispatch(const QString& command, const QStringList& arguments) {
    Parsed p;
    if (command == u"ports") {
        if (parse(p, command, arguments, {}, 0))
            PortsCommand();
    } else if (command == u"read") {
        if (parse(p, command, arguments, {p.port, p.baud, p.flow, p.output}, 0)) {
            const PortOptions options = portOptions(p, command);
            ReadCommand(options, required(p, command, p.output));
        }
    } else if (command == u"write") {
        if (parse(p, command, arguments, {p.port, p.baud, p.flow, p.verify}, 1)) {
            const PortOptions options = portOptions(p, command);
            WriteCommand(options, p.parser.positionalArguments().constFirst(),
                         p.parser.isSet(p.verify));
        }
    } else if (command == u"list") {
        if (parse(p, command, arguments, {}, 1))
            ListCommand(p.parser.positionalArguments().constFirst());
    } else if (command == u"asm") {
        if (parse(p, command, arguments, {p.output}, 1))
            AsmCommand(p.parser.positionalArguments().constFirst(), required(p, command, p.output));
    } else {
        usage({}, QStringLiteral("unknown command '%1'").arg(command));
    }
}

} // namespace

int RunKorvu(const QStringList& arguments) {
    try {
        const QString command = arguments.value(1);
        if (command.isEmpty())
            usage({}, QStringLiteral("missing command"));
        if (command == u"-h" || command == u"--help" || command == u"help") {
            WriteOut(MainHelp().toLocal8Bit());
            return int(ExitCode::Ok);
        }
        dispatch(command, arguments.mid(2));
        return int(ExitCode::Ok);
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
