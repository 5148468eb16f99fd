/*
 * Holds the checks and texts that the transfer commands share. Before a transfer, software flow
 * control gets a note when reading but a refusal when writing, because the bytes to be sent are
 * known beforehand. After it, the program read back is compared step by step with the one written.
 * The size and difference texts are made in one place, so that errors and reports word them alike.
 */
#include "cli/Transfers.h"

#include "cli/Causes.h"
#include "cli/CliError.h"
#include "cli/CommandFiles.h"
#include "cli/Console.h"
#include "program/StepDiff.h"
#include "program/XonXoff.h"

void NoteFlowControlLoss(const PortOptions& options) {
    if (options.flowControl != fcSoftware)
        return;
    // This goes to stderr and does not stop the read: which bytes were lost cannot be told from
    // what arrives.
    PrintErr(QStringLiteral(
        "korvu: note: with --flow Software the bytes 11 and 13 cannot arrive: the line takes "
        "them as its own signals, so a program that holds them is read wrong; --flow None or "
        "--flow Hardware carry every byte"));
}

void RefuseFlowControlBytes(const PortOptions& options, const QString& name,
                            const QByteArray& program) {
    if (options.flowControl != fcSoftware)
        return;
    QStringList steps;
    // Step n starts at byte 2n, so step 5 is shown as "05" with bytes 10 and 11 in hex. A lone
    // last byte is shown by itself.
    for (const int step : XonXoffSteps(program))
        steps << QStringLiteral("%1 (%2)")
                     .arg(step, 2, 10, QLatin1Char('0'))
                     .arg(QString::fromLatin1(program.mid(step * 2, 2).toHex(' ').toUpper()));
    if (steps.isEmpty())
        return;
    throw CliError(
        ExitCode::BadProgram,
        QStringLiteral("%1: %2 %3 the byte 11 or 13, which --flow Software takes as "
                       "its own signals, so the calculator would not get them; use "
                       "--flow None or --flow Hardware")
            .arg(name,
                 (steps.size() == 1 ? QStringLiteral("step ") : QStringLiteral("steps ")) +
                     steps.join(QStringLiteral(", ")),
                 steps.size() == 1 ? QStringLiteral("holds") : QStringLiteral("hold")));
}

// Tells of the odd byte but leaves the program as it is; the caller keeps all the bytes, the last
// one included.
void NoteOddCount(const PortOptions& options, const QByteArray& program) {
    if (program.size() % 2 == 0)
        return;
    PrintErr(QStringLiteral("korvu: %1: %2 bytes received, an odd count: the last byte is no step")
                 .arg(ShownPort(options.port))
                 .arg(program.size()));
}

// The order of the checks decides which error is seen: the file itself, then bytes the flow
// control would take, then emptiness. An empty program gets through with allowEmpty set and verify
// not set, and then with a note on stderr.
QByteArray ProgramToWrite(const PortOptions& options, const FileArg& input, bool verify,
                          bool allowEmpty) {
    const QByteArray program = LoadProgramNotListing(input);
    RefuseFlowControlBytes(options, input.shownAsInput(), program);
    // Most often a step before went wrong (a korvu asm that failed in a pipe): the calculator's
    // program is not given up for nothing.
    if (program.isEmpty() && !allowEmpty)
        throw CliError(ExitCode::BadProgram,
                       QStringLiteral("%1 is empty: the calculator would lose its program "
                                      "(--allow-empty writes it anyway)")
                           .arg(input.shownAsInput()));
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
    return program;
}

// Returns quietly when both are equal. Missing and surplus steps count as well: 10 steps written
// and 8 read back make at least 2 differences.
void CheckReadBack(const QByteArray& written, const QByteArray& readBack) {
    const QStringList differences = StepDifferences(written, readBack);
    if (differences.isEmpty())
        return;
    throw CliError(ExitCode::VerifyMismatch,
                   QStringLiteral("verify failed: %1; read back %2\n  %3")
                       .arg(DifferingStepsText(differences.size()), SizeText(readBack),
                            differences.join(QStringLiteral("\n  "))));
}

// Differences are an ordinary result here: they are printed to stdout and told by the exit code,
// where CheckReadBack throws for them.
ExitCode ShowDifferences(const QString& leftName, const QByteArray& left, const QString& rightName,
                         const QByteArray& right) {
    const QStringList lines = ListingDifferences(left, right);
    for (const QString& line : lines)
        PrintOut(line);
    if (lines.isEmpty() && left == right) {
        PrintOut(
            QStringLiteral("%1 and %2 are equal: %3").arg(leftName, rightName, SizeText(left)));
        return ExitCode::Ok;
    }
    const QString count = DifferingStepsText(lines.size());
    // All the texts go into one arg() call, which fills the places in a single pass: a file name
    // that contains "%2" is left as it is.
    PrintOut(QStringLiteral("%1: %2 has %3, %4 has %5")
                 .arg(count, leftName, SizeText(left), rightName, SizeText(right)));
    return ExitCode::VerifyMismatch;
}

// Whole steps are counted by integer division and an odd byte is named apart: 5 bytes give "2
// steps and a lone byte (5 bytes)", 2 bytes give "1 step (2 bytes)".
QString SizeText(const QByteArray& program) {
    const qsizetype steps = program.size() / 2;
    QString text = QStringLiteral("%1 %2").arg(steps).arg(steps == 1 ? "step" : "steps");
    if (program.size() % 2)
        text += QStringLiteral(" and a lone byte");
    return text + QStringLiteral(" (%1 bytes)").arg(program.size());
}

// Noun and verb change together, so the whole phrase is chosen by the count.
QString DifferingStepsText(qsizetype count) {
    return count == 1 ? QStringLiteral("1 step differs")
                      : QStringLiteral("%1 steps differ").arg(count);
}
