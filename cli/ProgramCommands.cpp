/*
 * Turns program bytes into a listing and a source into program bytes, and words a program's size
 * for messages. Both commands load their input before they write, and assembling saves a program
 * only when there is not a single diagnostic.
 */
#include "Assembler.h"
#include "CliError.h"
#include "Commands.h"
#include "Console.h"
#include "Listing.h"
#include "ProgramFiles.h"

// For example, 18 bytes give "9 steps (18 bytes)" and 3 bytes give "1 step and a lone byte (3
// bytes)".
QString SizeText(const QByteArray& program) {
    const qsizetype steps = program.size() / 2;
    QString text = QStringLiteral("%1 %2").arg(steps).arg(steps == 1 ? "step" : "steps");
    if (program.size() % 2)
        text += QStringLiteral(" and a lone byte");
    return text + QStringLiteral(" (%1 bytes)").arg(program.size());
}

ExitCode ListCommand(const FileArg& input) {
    WriteOut(ListingOf(LoadProgram(input)));
    return ExitCode::Ok;
}

ExitCode AsmCommand(const FileArg& source, const FileArg& output) {
    const AsmResult result = Assemble(LoadSource(source));
    const qsizetype count = result.diagnostics.size();
    if (count == 0) {
        // An empty program gets a note on stderr but is no error: it is saved all the same and the
        // status is Ok.
        if (result.program.isEmpty())
            PrintErr(QStringLiteral("korvu: %1: no steps, the program is empty")
                         .arg(source.shownAsInput()));
        SaveProgram(output, result.program);
        return ExitCode::Ok;
    }
    // In the form editors jump to: file:line:column: message.
    const QString name =
        source.isStandardStream() ? QStringLiteral("<stdin>") : source.shownAsInput();
    // At most ShownDiagnostics errors are printed; the rest are only counted, and the error thrown
    // at the end gives the full count.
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
