/*
 * Turns assembler source text into a program file, or into error messages and no file. The source
 * comes from the first positional argument and the destination from the output option; the whole
 * source is loaded and assembled before anything is saved. Without diagnostics the program is
 * written, and with at least one a CliError ends the command before the save is reached. Notices
 * and errors go through PrintErr, which keeps them apart from a program written to standard
 * output.
 */
#include "cli/CliError.h"
#include "cli/CommandFiles.h"
#include "cli/CommandOptions.h"
#include "cli/Console.h"
#include "cli/HelpTexts.h"
#include "cli/KorvuCommand.h"
#include "program/Assembler.h"

namespace {

// At most this many assembler messages are shown; the rest are counted.
constexpr int ShownDiagnostics = 20;

ExitCode assemble(const FileArg& source, const FileArg& output) {
    const AsmResult result = Assemble(LoadSource(source));
    const qsizetype count = result.diagnostics.size();
    if (count == 0) {
        // A source without steps, such as one of comments only, is no error: the notice is
        // printed, the empty program is still saved and the result is Ok.
        if (result.program.isEmpty())
            PrintErr(QStringLiteral("korvu: %1: no steps, the program is empty")
                         .arg(source.shownAsInput()));
        SaveProgram(output, result.program);
        return ExitCode::Ok;
    }
    // In the form editors jump to: file:line:column: message.
    const QString name =
        source.isStandardStream() ? QStringLiteral("<stdin>") : source.shownAsInput();
    // With 23 diagnostics the loop prints 20 and the line after it counts the other 3; with
    // exactly 20 that line is left out.
    for (qsizetype i = 0; i < qMin<qsizetype>(count, ShownDiagnostics); ++i) {
        const AsmDiagnostic& d = result.diagnostics[i];
        PrintErr(QStringLiteral("%1:%2:%3: %4")
                     .arg(name, QString::number(d.line), QString::number(d.column), d.message));
    }
    // Here and in the exception below, arg applies to the literal alone, before the name is joined
    // to it, so a percent sign in a file name is not taken for a place marker.
    if (count > ShownDiagnostics)
        PrintErr(name + QStringLiteral(": %1 more errors").arg(count - ShownDiagnostics));
    // The total is given here, not the number shown: 23 diagnostics end in "23 errors, nothing
    // written".
    throw CliError(ExitCode::BadProgram,
                   source.shownAsInput() + QStringLiteral(": %1 %2, nothing written")
                                               .arg(count)
                                               .arg(count == 1 ? "error" : "errors"));
}

ExitCode run(const QString& command, const Arguments& arguments) {
    return assemble(FileArgument(arguments, 0), {RequiredValue(command, arguments, "output")});
}

constexpr CommandArgument Source{"SOURCE.txt", "file",
                                 "the assembler source, a listing; \"-\" is standard input"};
// Must stay above AsmCommand: objects of one source file are initialized in the order they are
// defined, and that one reads this list.
const QList<UsageForm> Usage{{ArgumentAt(0), Needed(OutputOption)}};

// This text goes through QString::arg, and %1 is its only place marker. Another percent sign
// followed by a digit would be taken for a marker too.
const char* const Help = R"TXT(
Assembles SOURCE.txt into the program file FILE.kvu. One step per line:

  [NN:]  [name:]  CODE  [MNEMONIC]  [OPERAND]   [; comment]

  NN:        an optional step label (decimal digits and a colon), for the reader; skipped
  name:      a name label: a letter, then letters, digits or "_" (case-sensitive), and a
             colon. It names the step on its line, or, alone on a line, the next step. A name
             is given once, and is no mnemonic and no pair of hex digits ("AB")
  CODE       two hex digits (00 to FF, any case) are the code itself; any other word is a
             mnemonic, case-sensitive as the calculator names them ("STO", "e^X", "1/X").
             The digit mnemonics are single characters: "5" is code 35 while "05" is code 05
             ("."). "NOP" is code 00; code 4F, also named NOP, is written as 4F.
  MNEMONIC   only after a hex code, as listings show it; it must be that code's name
  OPERAND    two hex digits, or "--" for a lone code byte that ends an odd-length program.
             GOTO and GOSUB (0A, 0B) may give a name: the operand is the number of the step
             it names. Left out, the operand is 00 ("HALT" is "HALT 00")
  ;          starts a comment; blank lines are ignored

Operands are hex and step labels decimal: "GOTO 10" goes to step 16. A name does not change
when steps are inserted or removed:

%1
At most 100 steps. Each error is reported as SOURCE.txt:LINE:COLUMN: message (the column
counts bytes; words are shown as written, bytes that are no UTF-8 as \xC4) and nothing is
written (exit 7): an unknown word, a bad operand, a name used but never given or given twice.
A source without steps gives an empty program, with a notice on stderr. The output of "korvu
list" assembles back to exactly the same bytes, and so does that of "korvu list --labels".
SOURCE.txt "-" is standard input, FILE.kvu "-" standard output.

  -o, --output FILE.kvu   where the program goes (required)
  -h, --help              this text
)TXT";

} // namespace

// Without extern, a const at namespace scope is private to its source file by default. The help
// text is put together once, when this object is initialized, not each time it is shown.
extern const KorvuCommand AsmCommand{
    .name = "asm",
    .options = {OutputOption},
    .arguments = {Source},
    .fewest = 1,
    .usage = Usage,
    .listed = {{"asm SOURCE.txt -o FILE.kvu", "assemble a listing into a program file"}},
    .help = QString::fromUtf8(Help).arg(NamedStepsExample()),
    .run = run,
};
