#include "CliError.h"
#include "CommandOptions.h"
#include "Console.h"
#include "KorvuCommand.h"
#include "ProgramFiles.h"
#include "Progress.h"
#include "StepDiff.h"
#include "Transfers.h"

namespace {

ExitCode writeProgram(const PortOptions& options, const FileArg& input, bool verify) {
    // Refused here, before the port is touched.
    const QByteArray program = LoadProgramNotListing(input);
    RefuseFlowControlBytes(options, input.shownAsInput(), program);
    // After "S" the calculator takes what follows as the program until the line goes quiet:
    // with no program bytes, the Connect of a read-back would become its program.
    if (program.isEmpty() && verify)
        throw CliError(ExitCode::BadProgram,
                       QStringLiteral("%1: the program is empty: --verify would have nothing to "
                                      "read back; write it without --verify")
                           .arg(input.shownAsInput()));
    if (program.isEmpty())
        PrintErr(QStringLiteral("korvu: %1: the program is empty; the calculator gets no steps")
                     .arg(input.shownAsInput()));
    Progress progress(!options.trace && StdoutIsTerminal());
    LinkSession session(options, progress);
    session.open();
    const QByteArray version = session.connect();
    progress.clear();
    PrintOut(QStringLiteral("Version: ") + PrintableBytes(version));
    session.write(program);
    progress.clear();
    PrintOut(QStringLiteral("Written: ") + SizeText(program));
    if (!verify)
        return ExitCode::Ok;
    session.connect();
    const QByteArray readBack = session.read();
    progress.clear();
    const QStringList differences = StepDifferences(program, readBack);
    if (!differences.isEmpty()) {
        throw CliError(ExitCode::VerifyMismatch,
                       QStringLiteral("verify failed: %1; read back %2\n  %3")
                           .arg(DifferingStepsText(differences.size()), SizeText(readBack),
                                differences.join(QStringLiteral("\n  "))));
    }
    PrintOut(QStringLiteral("Verified: ") + SizeText(readBack));
    return ExitCode::Ok;
}

ExitCode run(const QString& command, const Arguments& arguments) {
    const PortOptions options = PortOptionsOf(command, arguments);
    return writeProgram(options, FileArgument(arguments, 0), arguments.isSet("verify"));
}

const char* const Help =
    R"TXT(Usage: korvu write --port PORT [--baud RATE] [--flow MODE] [--verify] [--trace] FILE.kvu

Links with the calculator (Connect: the byte AA, then 1500 ms for its version text) and writes
the program of FILE.kvu ("-": standard input) into it (Write: "S", 1000 ms, then the program's
bytes), then gives the calculator 1000 ms to store it. A file of more than 200 bytes, a listing
(the text "korvu list" prints: turn it back with "korvu asm"), and with --flow Software a
program holding the bytes 11 or 13, are refused (exit 7) before the port is opened. An empty
program is written too, with a notice on stderr.

  --verify   then link again, read the program back and compare it byte for byte: each
             step that differs is listed ("step 02: expected 0E 00, got 0E FF") and the exit
             status is 6; an empty program cannot be verified (exit 7)
)TXT";

} // namespace

extern const KorvuCommand WriteCommand{
    .name = "write",
    .options = {PortOption, BaudOption, FlowOption, TraceOption, VerifyOption},
    .fewest = 1,
    .most = 1,
    .listed = {{"write --port PORT FILE.kvu", "write a program file into the calculator"}},
    .help = QString::fromUtf8(Help) + PortOptionsHelp(" (required\n"),
    .run = run,
};
