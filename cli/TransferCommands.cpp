#include "CliError.h"
#include "Commands.h"
#include "Console.h"
#include "ProgramFiles.h"
#include "Progress.h"
#include "StepDiff.h"

#include <QSerialPortInfo>

namespace {

QString sizeText(const QByteArray& program) {
    const qsizetype steps = program.size() / 2;
    QString text = QStringLiteral("%1 %2").arg(steps).arg(steps == 1 ? "step" : "steps");
    if (program.size() % 2)
        text += QStringLiteral(" and a lone byte");
    return text + QStringLiteral(" (%1 bytes)").arg(program.size());
}

// Texts the system gives about a port, kept to one printable line.
QString oneLine(QString text) {
    for (QChar& c : text) {
        if (!c.isPrint())
            c = u' ';
    }
    return text.simplified();
}

} // namespace

void PortsCommand() {
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        QString line = oneLine(info.portName()).leftJustified(12) + QStringLiteral("  ") +
                       oneLine(info.description());
        if (!info.manufacturer().isEmpty())
            line += QStringLiteral(" (%1)").arg(oneLine(info.manufacturer()));
        PrintOut(line.trimmed());
    }
}

void ReadCommand(const PortOptions& options, const QString& output) {
    Progress progress(StdoutIsTerminal());
    QByteArray program;
    {
        LinkSession session(options, progress);
        session.open();
        const QByteArray version = session.connect();
        progress.clear();
        PrintOut(QStringLiteral("Version: ") + PrintableBytes(version));
        program = session.read();
    }
    SaveProgram(output, program);
    PrintOut(QStringLiteral("Read: ") + sizeText(program));
}

void WriteCommand(const PortOptions& options, const QString& input, bool verify) {
    // Refused here, before the port is touched.
    const QByteArray program = LoadProgram(input);
    Progress progress(StdoutIsTerminal());
    LinkSession session(options, progress);
    session.open();
    const QByteArray version = session.connect();
    progress.clear();
    PrintOut(QStringLiteral("Version: ") + PrintableBytes(version));
    session.write(program);
    progress.clear();
    PrintOut(QStringLiteral("Written: ") + sizeText(program));
    if (!verify)
        return;
    session.connect();
    const QByteArray readBack = session.read();
    progress.clear();
    const QStringList differences = StepDifferences(program, readBack);
    if (!differences.isEmpty()) {
        const QString count = differences.size() == 1
                                  ? QStringLiteral("1 step differs")
                                  : QStringLiteral("%1 steps differ").arg(differences.size());
        throw CliError(
            ExitCode::VerifyMismatch,
            QStringLiteral("verify failed: %1; read back %2\n  %3")
                .arg(count, sizeText(readBack), differences.join(QStringLiteral("\n  "))));
    }
    PrintOut(QStringLiteral("Verified: ") + sizeText(readBack));
}
