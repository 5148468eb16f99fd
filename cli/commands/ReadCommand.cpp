/*
 * Reads the calculator's program over a serial line and stores it in a file or sends it to
 * standard output. run collects the port options and the output name, and readProgram does the
 * work in a fixed order: check the output, connect, read, optionally connect and read again to
 * compare, and only then save. An error on the way is raised as an exception, so the save at the
 * end is reached only by a read that passed.
 */
#include "cli/CliError.h"
#include "cli/CommandFiles.h"
#include "cli/CommandOptions.h"
#include "cli/Console.h"
#include "cli/KorvuCommand.h"
#include "cli/Progress.h"
#include "cli/Transfers.h"
#include "program/StepDiff.h"

namespace {

ExitCode readProgram(const PortOptions& options, const FileArg& output, bool verify) {
    // Where the program goes to stdout, the reports go to stderr.
    const bool toStdout = output.isStandardStream();
    // Chosen once for all reports, so that no line of text can get in among the program's bytes on
    // standard output.
    const auto report = [toStdout](const QString& line) {
        toStdout ? PrintErr(line) : PrintOut(line);
    };
    NoteFlowControlLoss(options);
    // Runs before the session opens, so an output it refuses costs no transfer.
    CheckProgramOutput(output);
    // The trace has the terminal to itself.
    Progress progress(!toStdout && !options.trace && StdoutIsTerminal());
    // Declared outside the block because the bytes have to outlive the session, which ends at the
    // closing brace, before the program is saved.
    QByteArray program;
    {
        LinkSession session(options, progress);
        session.open();
        const QByteArray version = session.connect();
        // The progress display is cleared before each report, so that the text does not run into
        // it on the terminal.
        progress.clear();
        report(QStringLiteral("Version: ") + PrintableBytes(version));
        program = session.read();
        progress.clear();
        // Comes before the second read, so the notice is given even when the verification then
        // fails.
        NoteOddCount(options, program);
        if (verify) {
            // Each read needs a Connect of its own. The version text of this second one is
            // dropped, as it was reported already.
            session.connect();
            const QByteArray again = session.read();
            progress.clear();
            // An empty list means that the reads agree. Otherwise its size gives the count in the
            // message and its entries the indented lines below; the throw skips SaveProgram, so a
            // program in doubt is never stored.
            const QStringList differences = StepDifferences(program, again);
            if (!differences.isEmpty())
                throw CliError(ExitCode::VerifyMismatch,
                               QStringLiteral("verify failed: the two reads differ, %1; the "
                                              "second read %2\n  %3")
                                   .arg(DifferingStepsText(differences.size()), SizeText(again),
                                        differences.join(QStringLiteral("\n  "))));
        }
    }
    // The reports that follow come after the save, so "Read:" is not printed for a program that
    // could not be stored.
    SaveProgram(output, program);
    report(QStringLiteral("Read: ") + SizeText(program));
    // Two reads that agree are all a line without framing can vouch for, and with software
    // flow control not even that: both lose the same bytes.
    if (verify && options.flowControl == fcSoftware)
        report(QStringLiteral("Two reads agree, but with --flow Software the bytes 11 and 13 "
                              "cannot arrive: that is no proof of a whole program"));
    else if (verify)
        report(QStringLiteral("Verified: two reads agree"));
    return ExitCode::Ok;
}

ExitCode run(const QString& command, const Arguments& arguments) {
    const PortOptions options = PortOptionsOf(command, arguments);
    // The braces make a FileArg of the output's name; RequiredValue is asked for it before
    // readProgram starts, so no port is opened until the name is settled.
    return readProgram(options, {RequiredValue(command, arguments, "output")},
                       arguments.isSet("verify"));
}

const QList<UsageForm> Usage{{Needed(PortOption), Optional(BaudOption), Optional(FlowOption),
                              Optional(VerifyOption), Optional(TraceOption), Needed(OutputOption)}};

const char* const Help =
    R"TXT(
Links with the calculator (Connect: the byte AA, then 1500 ms for its version text) and reads
its program (Read: "R", then 1000 ms for the program's bytes). Prints the version text, and
after a successful read stores the bytes unchanged in FILE.kvu and prints the step count.
A silent calculator, an empty answer, an answer of more than 200 bytes, a line that echoes
the byte AA, a version answer that is no text and a line that sends without being asked are
errors (exit 5) that leave FILE.kvu as it was. "R" goes out 200 ms after the link is made:
a line that sent more after its answer to Connect, or answers "R" in bursts, sends without
being asked. The line has no framing: whatever arrives is the program. An odd byte count is
pointed out on stderr.

  -o, --output FILE.kvu   where the program goes (required); "-" is standard output, and the
                          reports then go to stderr
  --verify                read a second time, with its own Connect; when the two reads differ
                          the steps are listed, nothing is stored and the exit status is 6.
                          "Verified" means that two reads agree, and no more; with --flow
                          Software it is not said, as both reads lose the bytes 11 and 13
)TXT";

} // namespace

// Usage is read while this record is built, so it has to be defined above it.
extern const KorvuCommand ReadCommand{
    .name = "read",
    .options = WithLineOptions({OutputOption, VerifyOption}),
    .arguments = {},
    .usage = Usage,
    .takesKeptPort = true,
    .listed = {{"read --port PORT -o FILE.kvu", "read the calculator's program into a file"}},
    .help = QString::fromUtf8(Help) + PortOptionsHelp(" (required\n"),
    .run = run,
};
