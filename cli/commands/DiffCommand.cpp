/*
 * Compares two programs step by step, with the exit code of ShowDifferences as the command's own.
 * One form takes two files; the other takes one file and the program read from a calculator, and
 * is chosen by --port, or by a single file when a fallback port is known. The first file is the
 * left side in both. The checks on the number and combination of arguments come before any program
 * is loaded or any session opened.
 */
#include "cli/Causes.h"
#include "cli/CliError.h"
#include "cli/CommandFiles.h"
#include "cli/CommandOptions.h"
#include "cli/Console.h"
#include "cli/KorvuCommand.h"
#include "cli/Progress.h"
#include "cli/Transfers.h"

namespace {

// The second entry also supplies the name in the message about a missing second file.
const QList<CommandArgument> Files{
    {"A.kvu", "file", "the first program file; \"-\" is standard input"},
    {"B.kvu", "file", "the second program file, unless the calculator's program is"},
};
// With --port the one file is the left side.
const QList<UsageForm> Usage{
    {ArgumentAt(0), ArgumentAt(1)},
    {Needed(PortOption), Optional(BaudOption), Optional(FlowOption), Optional(TraceOption),
     Word("FILE.kvu")},
};

ExitCode compareFiles(const FileArg& left, const FileArg& right) {
    if (left.isStandardStream() && right.isStandardStream())
        throw CliError(ExitCode::Usage, QStringLiteral("standard input can be only one side"));
    const QByteArray a = LoadProgramNotListing(left);
    const QByteArray b = LoadProgramNotListing(right);
    return ShowDifferences(left.shownAsInput(), a, right.shownAsInput(), b);
}

// The file and the program the calculator holds now.
ExitCode compareWithCalculator(const PortOptions& options, const FileArg& file) {
    // The file first: a file that cannot be read costs no wait on the line.
    const QByteArray program = LoadProgramNotListing(file);
    // Said before the read: reply bytes lost to flow control would show up as differences, and
    // each lost byte shifts the ones after it.
    NoteFlowControlLoss(options);
    Progress progress(!options.trace && StdoutIsTerminal());
    QByteArray held;
    {
        // The session lives in this block only, so it is gone before the comparison is printed,
        // while held stands outside to outlast it. The port has to be open before connect, and
        // connect comes before read.
        LinkSession session(options, progress);
        session.open();
        session.connect();
        held = session.read();
    }
    NoteOddCount(options, held);
    return ShowDifferences(file.shownAsInput(), program,
                           QStringLiteral("the calculator on ") + ShownPort(options.port), held);
}

ExitCode run(const QString& command, const Arguments& arguments) {
    const PortFallback fallback = arguments.isSet("port") ? PortFallback{} : FallbackPort();
    // With a fallback port, "diff A.kvu" means the calculator, but "diff A.kvu B.kvu" still
    // compares the two files.
    const bool withoutPort =
        !arguments.isSet("port") && arguments.positionals().size() == 1 && !fallback.port.isEmpty();
    if (arguments.isSet("port") || withoutPort) {
        // Only an explicit --port can lead here with two files, since withoutPort requires exactly
        // one.
        if (arguments.positionals().size() > 1)
            UsageError(command, QStringLiteral("with --port one file only: the calculator's "
                                               "program is the other side"));
        // The fallback found above only decides the form; the port itself comes from
        // PortOptionsOf, which is given the arguments alone.
        return compareWithCalculator(PortOptionsOf(command, arguments), FileArgument(arguments, 0));
    }
    // Line settings mean nothing between two files, so they are refused instead of being silently
    // ignored.
    for (const char* option : {"baud", "flow", "trace"}) {
        if (arguments.isSet(option))
            UsageError(command, QStringLiteral("--%1 needs --port").arg(QLatin1String(option)));
    }
    // The command's fewest is 1, because one file is enough with a port; the second file is
    // therefore demanded here. Where the fallback port was refused, the reason is added on its own
    // line.
    if (arguments.positionals().size() < 2)
        UsageError(command,
                   MissingArgument(Files.at(1)) +
                       QStringLiteral(": two files, or --port and one file") +
                       (fallback.refusal.isEmpty() ? QString()
                                                   : QStringLiteral("\n  ") + fallback.refusal));
    const FileArg left = FileArgument(arguments, 0), right = FileArgument(arguments, 1);
    // Standard input can be read to its end only once: with "-" on both sides the second load
    // would find nothing left.
    if (left.isStandardStream() && right.isStandardStream())
        UsageError(command, QStringLiteral("standard input ('-') can be one side only"));
    return compareFiles(left, right);
}

const char* const Help = R"TXT(
Compares two programs step by step: two files, or with --port a file and the program the
calculator holds now (Connect, then Read). Each step that differs is printed in the listing's
form with both sides, the first file's on the left:

  02:  80          FF  |  80          00

A step one side lacks reads "(no step)": programs of different lengths differ. A summary line
follows. Exit status 0 when the programs are equal, 6 when they differ; a listing in place of
a program is refused (exit 7). One of the files may be "-", standard input.
)TXT";

} // namespace

extern const KorvuCommand DiffCommand{
    .name = "diff",
    .options = WithLineOptions({}),
    .arguments = Files,
    .fewest = 1,
    .usage = Usage,
    .takesKeptPort = true,
    .listed = {{"diff A.kvu B.kvu", "compare two programs step by step"},
               {"diff --port PORT FILE.kvu",
                "compare a program file with the calculator's program"}},
    .help =
        QString::fromUtf8(Help) +
        PortOptionsHelp("\n                 of the calculator whose program is compared (needed\n"),
    .run = run,
};
