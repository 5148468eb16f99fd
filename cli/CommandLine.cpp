/*
 * Takes korvu from its raw arguments to an exit status. RunKorvu answers the global help and
 * version itself and hands the rest to dispatch, which looks up the command's entry for runCommand
 * to parse, check and run. Failures travel up as exceptions, and RunKorvu alone prints them and
 * picks the status.
 */
#include "cli/CommandLine.h"

#include "cli/Arguments.h"
#include "cli/Causes.h"
#include "cli/CliError.h"
#include "cli/CommandOptions.h"
#include "cli/Console.h"
#include "cli/HelpTexts.h"
#include "cli/KorvuCommand.h"
#include "config-korvu.h"

namespace {

const QString Program = QStringLiteral("korvu");

// Parses and counts the arguments against the command's entry, then runs it; only prints its
// help where that is asked for.
ExitCode runCommand(const KorvuCommand& entry, const QString& command,
                    const QList<QByteArray>& arguments) {
    QList<OptionRule> options = entry.options;
    // Added here, so that a command's entry need not list --help itself.
    options.prepend(HelpOption);
    const Arguments parsed = ParseArguments(command, arguments, options);
    // Help comes before the arguments are counted, so it also works where required ones are left
    // out.
    if (parsed.isSet("help")) {
        WriteOut((UsageLines(entry) + entry.help).toUtf8());
        return ExitCode::Ok;
    }
    const QList<QByteArray>& rest = parsed.positionals();
    if (rest.size() > entry.most())
        UsageError(
            command,
            QStringLiteral("unexpected argument '%1'").arg(ShownName(rest.at(entry.most()))));
    // The count given is the index of the first one missing: with two needed and one given,
    // arguments.at(1) is named.
    if (rest.size() < entry.fewest)
        UsageError(command, MissingArgument(entry.arguments.at(rest.size())));
    for (const QByteArray& file : rest) {
        if (file.isEmpty())
            UsageError(command, QStringLiteral("empty file name"));
    }
    return entry.run(command, parsed);
}

ExitCode dispatch(const QString& command, const QList<QByteArray>& arguments) {
    if (const KorvuCommand* entry = FindKorvuCommand(command))
        return runCommand(*entry, command, arguments);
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
        // The escaped form serves for the comparisons, the lookup and the messages alike.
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
        // CliError derives from Exception, so this handler must stay first, or the error's own
        // exit code would be lost.
        PrintErr(Program + QStringLiteral(": ") + error.Message());
        return int(error.Code());
    } catch (const Exception& error) {
        PrintErr(Program + QStringLiteral(": ") + error.Message());
    } catch (const std::exception& error) {
        PrintErr(Program + QStringLiteral(": ") + QString::fromLocal8Bit(error.what()));
    }
    // Reached from the two handlers above that have no exit code of their own to return.
    return int(ExitCode::Failure);
}
