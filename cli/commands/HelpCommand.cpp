/*
 * Prints the main help, or the help of the one command named, to standard output. CommandHelp
 * looks the text up by name, and an empty text stands for an unknown command, which ends in a
 * usage error with a suggestion.
 */
#include "cli/Causes.h"
#include "cli/Console.h"
#include "cli/HelpTexts.h"
#include "cli/KorvuCommand.h"

namespace {

ExitCode run(const QString&, const Arguments& arguments) {
    if (arguments.positionals().isEmpty()) {
        WriteOut(MainHelp().toUtf8());
        return ExitCode::Ok;
    }
    const QString command = ShownName(arguments.positionals().constFirst());
    const QString text = CommandHelp(command);
    // The code relies on UsageError not returning: otherwise the empty text would be written below
    // and the status would be Ok.
    if (text.isEmpty())
        UsageError({}, QStringLiteral("unknown command '%1'%2")
                           .arg(command, DidYouMean(command, CommandNames())));
    WriteOut(text.toUtf8());
    return ExitCode::Ok;
}

constexpr CommandArgument Command{"COMMAND", "command", "the command to describe"};
const QList<UsageForm> Usage{{OptionalArgumentAt(0)}};

const char* const Help = R"TXT(
Describes COMMAND, or without one korvu itself.

  -h, --help   this text
)TXT";

} // namespace

extern const KorvuCommand HelpCommand{
    .name = "help",
    .options = {},
    .arguments = {Command},
    .usage = Usage,
    .listed = {{"help COMMAND", "describe a command"}},
    .help = QString::fromUtf8(Help),
    .run = run,
};
