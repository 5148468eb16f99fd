#include "Assembler.h"
#include "CliError.h"
#include "CommandFiles.h"
#include "CommandOptions.h"
#include "Console.h"
#include "KorvuCommand.h"

namespace {

// At most this many assembler messages are shown; the rest are counted.
constexpr int ShownDiagnostics = 20;

ExitCode assemble(const FileArg& source, const FileArg& output) {
    const AsmResult result = Assemble(LoadSource(source));
    const qsizetype count = result.diagnostics.size();
    if (count == 0) {
        if (result.program.isEmpty())
            PrintErr(QStringLiteral("korvu: %1: no steps, the program is empty")
                         .arg(source.shownAsInput()));
        SaveProgram(output, result.program);
        return ExitCode::Ok;
    }
    // In the form editors jump to: file:line:column: message.
    const QString name =
        source.isStandardStream() ? QStringLiteral("<stdin>") : source.shownAsInput();
    for (qsizetype i = 0; i < qMin<qsizetype>(count, ShownDiagnostics); ++i) {
        const AsmDiagnostic& d = result.diagnostics[i];
        PrintErr(QStringLiteral("%1:%2:%3: %4")
                     .arg(name, QString::number(d.line), QString::number(d.column), d.message));
    }
    if (count > ShownDiagnostics)
        PrintErr(name + QStringLiteral(": %1 more errors").arg(count - ShownDiagnostics));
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
const QList<UsageForm> Usage{{ArgumentAt(0), Needed(OutputOption)}};

const char* const Help = R"TXT(
Assembles SOURCE.txt into the program file FILE.kvu. One step per line:

  [NN:]  CODE  [MNEMONIC]  OPERAND   [; comment]

  NN:        an optional step label (decimal digits and a colon), for the reader; skipped
  CODE       two hex digits (00 to FF, any case) are the code itself; any other word is a
             mnemonic, case-sensitive as the calculator names them ("STO", "e^X", "1/X").
             The digit mnemonics are single characters: "5" is code 35 while "05" is code 05
             ("."). "NOP" is code 00; code 4F, also named NOP, is written as 4F.
  MNEMONIC   only after a hex code, as listings show it; it must be that code's name
  OPERAND    two hex digits, or "--" for a lone code byte that ends an odd-length program
  ;          starts a comment; blank lines are ignored

At most 100 steps. Each error is reported as SOURCE.txt:LINE:COLUMN: message (the column
counts bytes) and nothing is written (exit 7). A source without steps gives an empty program,
with a notice on stderr. The output of "korvu list" assembles back to exactly the same bytes.
SOURCE.txt "-" is standard input, FILE.kvu "-" standard output.

  -o, --output FILE.kvu   where the program goes (required)
  -h, --help              this text
)TXT";

} // namespace

extern const KorvuCommand AsmCommand{
    .name = "asm",
    .options = {OutputOption},
    .arguments = {Source},
    .fewest = 1,
    .usage = Usage,
    .listed = {{"asm SOURCE.txt -o FILE.kvu", "assemble a listing into a program file"}},
    .help = QString::fromUtf8(Help),
    .run = run,
};
