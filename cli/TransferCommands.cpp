/*
 * Runs the commands that list the serial ports, read the calculator's program and write one to it.
 * Reading and writing follow one path: what can be refused is refused before the session opens,
 * then come open, connect and the transfer, and with verify a second connect and read to compare.
 * Failures leave as exceptions, so a command that returns has succeeded.
 */
#include "CliError.h"
#include "Commands.h"
#include "Console.h"
#include "ProgramFiles.h"
#include "Progress.h"
#include "StepDiff.h"
#include "Transfers.h"

#include <QSerialPortInfo>

namespace {

// Texts the system gives about a port, kept to one printable line.
QString oneLine(QString text) {
    // Control characters become blanks first, since simplified() folds whitespace but would leave
    // an escape character in the text.
    for (QChar& c : text) {
        if (!c.isPrint())
            c = u' ';
    }
    return text.simplified();
}

} // namespace

ExitCode PortsCommand() {
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        QString line = oneLine(info.portName()).leftJustified(12) + QStringLiteral("  ") +
                       oneLine(info.description());
        if (!info.manufacturer().isEmpty())
            line += QStringLiteral(" (%1)").arg(oneLine(info.manufacturer()));
        // A port without description or manufacturer would otherwise end in the padding of its
        // name column.
        PrintOut(line.trimmed());
    }
    return ExitCode::Ok;
}

ExitCode ReadCommand(const PortOptions& options, const FileArg& output, bool verify) {
    // Where the program goes to stdout, the reports go to stderr.
    const bool toStdout = output.isStandardStream();
    const auto report = [toStdout](const QString& line) {
        toStdout ? PrintErr(line) : PrintOut(line);
    };
    NoteFlowControlLoss(options);
    CheckProgramOutput(output);
    // The trace has the terminal to itself.
    Progress progress(!toStdout && !options.trace && StdoutIsTerminal());
    QByteArray program;
    {
        // The inner block ends the session before the file is saved. The progress line is declared
        // outside it and so outlives the session.
        LinkSession session(options, progress);
        session.open();
        const QByteArray version = session.connect();
        // The status line has no line break of its own, so it is removed before anything is
        // printed; otherwise the report would start in the middle of it.
        progress.clear();
        report(QStringLiteral("Version: ") + PrintableBytes(version));
        program = session.read();
        progress.clear();
        NoteOddCount(options, program);
        if (verify) {
            // Each read has its own connect before it, the second one too.
            session.connect();
            const QByteArray again = session.read();
            progress.clear();
            // The first read stands as the expected side. A difference throws before SaveProgram
            // is reached, so no output is written from reads that disagree.
            const QStringList differences = StepDifferences(program, again);
            if (!differences.isEmpty())
                throw CliError(ExitCode::VerifyMismatch,
                               QStringLiteral("verify failed: the two reads differ, %1; the "
                                              "second read %2\n  %3")
                                   .arg(StepsDifferText(differences.size()), SizeText(again),
                                        differences.join(QStringLiteral("\n  "))));
        }
    }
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

ExitCode WriteCommand(const PortOptions& options, const FileArg& input, bool verify) {
    // Refused here, before the port is touched.
    const QByteArray program = ProgramToWrite(options, input, verify);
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
    // The read-back needs a fresh connect after the write. A mismatch found from here on comes
    // after the calculator was sent the new program and "Written" was printed.
    session.connect();
    const QByteArray readBack = session.read();
    progress.clear();
    CheckReadBack(program, readBack);
    PrintOut(QStringLiteral("Verified: ") + SizeText(readBack));
    return ExitCode::Ok;
}
