/*
 * Compares two programs, from two files or from a file and the calculator, and leaves the report
 * and the exit status to ShowDifferences.
 */
#include "Causes.h"
#include "CliError.h"
#include "Commands.h"
#include "Console.h"
#include "ProgramFiles.h"
#include "Progress.h"
#include "Transfers.h"

ExitCode DiffCommand(const FileArg& left, const FileArg& right) {
    // Both sides would read the same stream, and the first would use it up.
    if (left.isStandardStream() && right.isStandardStream())
        throw CliError(ExitCode::Usage, QStringLiteral("standard input can be only one side"));
    const QByteArray a = LoadProgramNotListing(left);
    const QByteArray b = LoadProgramNotListing(right);
    return ShowDifferences(left.shownAsInput(), a, right.shownAsInput(), b);
}

ExitCode DiffCommand(const PortOptions& options, const FileArg& file) {
    // The file first: a file that cannot be read costs no wait on the line.
    const QByteArray program = LoadProgramNotListing(file);
    NoteFlowControlLoss(options);
    Progress progress(!options.trace && StdoutIsTerminal());
    QByteArray held;
    {
        // The session lives only in this block, so it is gone before the differences are shown;
        // held carries the program out.
        LinkSession session(options, progress);
        session.open();
        session.connect();
        held = session.read();
    }
    NoteOddCount(options, held);
    return ShowDifferences(file.shownAsInput(), program,
                           QStringLiteral("the calculator on ") + ShownPort(options.port), held);
}
