#include "Assembler.h"
#include "CliError.h"
#include "Commands.h"
#include "Console.h"
#include "Listing.h"
#include "ProgramFiles.h"

void ListCommand(const QString& input) {
    WriteOut(ListingOf(LoadProgram(input)));
}

void AsmCommand(const QString& source, const QString& output) {
    const AsmResult result = Assemble(LoadSource(source));
    const qsizetype count = result.diagnostics.size();
    if (count == 0) {
        SaveProgram(output, result.program);
        return;
    }
    // In the form editors jump to: file:line:column: message.
    for (qsizetype i = 0; i < qMin<qsizetype>(count, ShownDiagnostics); ++i) {
        const AsmDiagnostic& d = result.diagnostics[i];
        PrintErr(QStringLiteral("%1:%2:%3: %4")
                     .arg(source, QString::number(d.line), QString::number(d.column), d.message));
    }
    if (count > ShownDiagnostics)
        PrintErr(source + QStringLiteral(": %1 more errors").arg(count - ShownDiagnostics));
    throw CliError(ExitCode::BadProgram, source + QStringLiteral(": %1 %2, nothing written")
                                                      .arg(count)
                                                      .arg(count == 1 ? "error" : "errors"));
}
