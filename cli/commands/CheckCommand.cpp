/*
 * Judges one program file without using a port: it prints a line for each finding and then a
 * summary with the file's name and size. The exit status follows from the number of findings
 * alone. A file refused on loading gets neither findings nor a summary.
 */
#include "cli/CommandFiles.h"
#include "cli/CommandOptions.h"
#include "cli/Console.h"
#include "cli/KorvuCommand.h"
#include "cli/Transfers.h"
#include "program/ProgramCheck.h"

namespace {

ExitCode run(const QString&, const Arguments& arguments) {
    const FileArg file = FileArgument(arguments, 0);
    const QByteArray program = LoadProgramNotListing(file);
    const QList<CheckFinding> findings = CheckProgram(program);
    for (const CheckFinding& finding : findings)
        PrintOut(FindingText(finding));
    const qsizetype count = findings.size();
    // A program of 7 bytes with one finding gives "NAME: 3 steps and a lone byte (7 bytes), 1
    // finding".
    PrintOut(QStringLiteral("%1: %2, %3")
                 .arg(file.shownAsInput(), SizeText(program),
                      count == 0   ? QStringLiteral("nothing found")
                      : count == 1 ? QStringLiteral("1 finding")
                                   : QStringLiteral("%1 findings").arg(count)));
    // Findings are a result and not a failure, so the code is returned after the summary, not
    // thrown.
    return count == 0 ? ExitCode::Ok : ExitCode::CheckFindings;
}

constexpr CommandArgument File{"FILE.kvu", "file", "the program file; \"-\" is standard input"};

// The sample lines fit a program of 15 bytes: steps 00 to 06 are whole and the lone byte is step
// 07. Operands are hex, so 14 means 1 * 16 + 4 = 20, while step numbers are decimal.
const char* const Help = R"TXT(
Checks a program against the calculator's code table and prints what it finds, one line per
finding with its step, then a summary:

  03: GOTO 14 goes to step 20, beyond the last step (07)
  05: code 12 has no mnemonic
  07: the program ends with a lone code byte (0E): its operand is missing

It finds a GOTO or GOSUB to a step beyond the last one (the operand is the step's number in
hex), a code without a mnemonic, and an odd last byte. It does not guess what the calculator
does when it runs the program. Exit status 0 when nothing is found, 6 with findings. Files of
more than 200 bytes, and a listing in place of a program, are refused (exit 7). FILE.kvu "-" is
standard input.

  -h, --help   this text
)TXT";

} // namespace

extern const KorvuCommand CheckCommand{
    .name = "check",
    .options = {},
    .arguments = {File},
    .fewest = 1,
    .usage = {{ArgumentAt(0)}},
    .listed = {{"check FILE.kvu", "find jumps beyond the last step, unnamed codes, a lone byte"}},
    .help = QString::fromUtf8(Help),
    .run = run,
};
