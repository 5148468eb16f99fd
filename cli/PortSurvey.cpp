#include "PortSurvey.h"

#include "Causes.h"
#include "CliError.h"
#include "Console.h"
#include "ConsoleLinkWindow.h"
#include "ConsoleTrace.h"
#include "Delay.h"
#include "ReplyJudgement.h"
#include "StopSignals.h"

#include <QFileInfo>
#include <QSerialPortInfo>
#include <QtMath>

#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

namespace {

// How long a peer may take to read the last byte before the port closes under it.
constexpr int DisconnectCarryMs = 250;

// At most this many characters of a version are printed.
constexpr qsizetype ShownVersionChars = 64;

// One candidate port with the link commands' values of its own.
struct Probe {
    explicit Probe(const QString& portName) : name(portName), shown(ShownPort(portName)) {}
    QString name;
    QString shown;
    TComPort port;
    SharedValues values;
    ConsoleLinkWindow window{values};
    // Only the receive handler is used here: no command starts, so no step needs a guard.
    LinkCommands commands{port, values, window, [](const std::function<void()>& step) { step(); }};
    std::optional<EComPort> failure;
};

// The ports the system lists, then the extra ones it does not list already.
QStringList candidates(const QStringList& extraPorts) {
    QStringList names;
    QStringList known;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        names << info.portName();
        known << info.portName() << info.systemLocation();
    }
    for (const QString& extra : extraPorts) {
        const QString device = QFileInfo(extra).canonicalFilePath();
        if (known.contains(extra) || (!device.isEmpty() && known.contains(device)))
            continue;
        names << extra;
        known << extra;
        if (!device.isEmpty())
            known << device;
    }
    return names;
}

void skip(const Probe& probe, const EComPort& failure) {
    // The cause, and where there is one, what stands in the way on a line of its own.
    QString cause = PortCause(probe.name, failure);
    const qsizetype lineEnd = cause.indexOf(u'\n');
    cause.insert(lineEnd < 0 ? cause.size() : lineEnd, QStringLiteral("; skipped"));
    PrintErr(QStringLiteral("korvu: %1: %2").arg(probe.shown, cause));
}

} // namespace

QString ShownVersion(const QByteArray& version) {
    QString text;
    for (qsizetype at = 0; at < version.size(); ++at) {
        const QString piece = PrintableBytes(version.mid(at, 1));
        const bool last = at + 1 == version.size();
        if (text.size() + piece.size() > ShownVersionChars - (last ? 0 : 3))
            return text + QStringLiteral("...");
        text += piece;
    }
    return text;
}

void NoteSilentPorts(const PortSurvey& survey) {
    if (survey.silent.isEmpty())
        return;
    QStringList shown;
    for (const QString& port : survey.silent)
        shown << ShownPort(port);
    PrintErr(
        QStringLiteral("korvu: no answer on %1; skipped").arg(shown.join(QStringLiteral(", "))));
}

PortSurvey SurveyPorts(const PortOptions& options, const QStringList& extraPorts) {
    const QStringList names = candidates(extraPorts);
    if (names.isEmpty())
        throw CliError(ExitCode::CalculatorError,
                       QStringLiteral("the system lists no serial port; name one with --port"));

    std::vector<std::unique_ptr<Probe>> probes;
    // A stop closes every port that is open.
    const StopGuard closeAll([&probes] {
        for (const auto& probe : probes)
            probe->port.Close();
    });
    for (const QString& name : names) {
        auto probe = std::make_unique<Probe>(name);
        Probe* p = probe.get();
        p->port.SetDiscardNull(false);
        p->port.SetPort(name);
        p->port.SetBaudRate(options.baudRate);
        p->port.SetFlowControl(options.flowControl);
        QObject::connect(&p->port, &TComPort::RxChar, &p->port,
                         [p](int count) { p->commands.RxChar(count); });
        QObject::connect(&p->port, &TComPort::LineFailed, &p->port,
                         [p](const EComPort& failure) { p->failure = failure; });
        if (options.trace)
            TraceLine(p->port, p->shown);
        try {
            p->port.Open();
        } catch (const EComPort& failure) {
            skip(*p, failure);
            continue;
        }
        probes.push_back(std::move(probe));
    }

    // Connect on every port at once: each gets its byte queued, and the one shared wait is also
    // the time its byte has to leave. A port whose output is held back costs no more.
    std::vector<Probe*> asked;
    for (const auto& probe : probes) {
        probe->values.RxCount = 0;
        probe->values.RxBuffer.clear();
        try {
            probe->commands.MarkSent();
            probe->port.QueueStr(QByteArray(1, char(LinkCommands::ConnectByte)));
            asked.push_back(probe.get());
        } catch (const EComPort& failure) {
            skip(*probe, failure);
        }
    }
    if (!asked.empty())
        Delay(LinkCommands::ConnectWaitMs);

    PortSurvey survey;
    for (Probe* probe : asked) {
        if (probe->failure) {
            skip(*probe, *probe->failure);
            continue;
        }
        if (probe->port.PendingOutput() > 0) {
            skip(*probe, EComPort(EComPort::Failed::Write, ETIMEDOUT, probe->name));
            probe->port.Close();
            continue;
        }
        if (probe->values.RxCount == 0) {
            survey.silent << probe->name;
            continue;
        }
        const QByteArray version = probe->values.RxBuffer;
        // An echo or bytes that are no text say more about the line than their timing.
        if (const ReplyVerdict verdict = JudgeConnectReply(version);
            verdict != ReplyVerdict::Answer) {
            PrintErr(QStringLiteral("korvu: %1: %2").arg(probe->shown, ReplyProblem(verdict)));
            continue;
        }
        if (probe->commands.TalkedUnasked()) {
            PrintErr(QStringLiteral("korvu: %1: %2")
                         .arg(probe->shown, ReplyProblem(ReplyVerdict::Unasked)));
            continue;
        }
        try {
            probe->port.QueueStr(QByteArray(1, char(LinkCommands::DisconnectByte)));
        } catch (const EComPort& failure) {
            // The answer counts; the link ends with the port anyway.
            PrintErr(
                QStringLiteral("korvu: %1: %2").arg(probe->shown, PortCause(probe->name, failure)));
        }
        survey.answered << PortAnswer{probe->name, version};
    }
    // Closing a port discards what it has not sent yet, and on a pseudo-terminal what the peer
    // has not read yet: give each FF the time to leave (ten bits a byte) and to be taken in.
    if (!survey.answered.isEmpty())
        Delay(int(qCeil(10.0 * 1000.0 / BaudRateValue(options.baudRate))) + DisconnectCarryMs);
    if (survey.answered.isEmpty())
        throw CliError(ExitCode::CalculatorError,
                       QStringLiteral("no calculator answered (%1 of %2 ports asked)")
                           .arg(asked.size())
                           .arg(names.size()));
    return survey;
}
