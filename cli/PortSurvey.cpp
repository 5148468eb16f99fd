#include "cli/PortSurvey.h"

#include "cli/Causes.h"
#include "cli/CliError.h"
#include "cli/Console.h"
#include "cli/ConsoleLinkWindow.h"
#include "cli/ConsoleTrace.h"
#include "cli/StopSignals.h"
#include "link/ComTypes.h"
#include "link/Delay.h"
#include "link/PortDevice.h"
#include "link/ReplyJudgement.h"
#include "link/SerialPort.h"

#include <QtMath>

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

// The ports the system lists, unless only those given are asked, then the extra ones it does
// not list already; none of those skipped. Names are compared by the devices they lead to.
QStringList candidates(const QStringList& extraPorts, const QStringList& skipped, bool onlyGiven) {
    QStringList names;
    QStringList known;
    for (const QString& port : skipped)
        known << DeviceOfPort(port).device;
    if (!onlyGiven) {
        for (const SerialPortInfo& info : SerialPortInfo::availablePorts()) {
            const QString device = DeviceOfPort(info.systemLocation()).device;
            if (known.contains(device))
                continue;
            names << info.portName();
            known << device;
        }
    }
    for (const QString& extra : extraPorts) {
        const QString device = DeviceOfPort(extra).device;
        if (known.contains(device))
            continue;
        names << extra;
        known << device;
    }
    return names;
}

// What stands in the way of a port, for the ports of a survey: a cause that keeps several ports
// shut (not in the group dialout) is explained at the first of them only.
class SkipNotes {
public:
    void skip(const Probe& probe, const EComPort& failure);

private:
    QStringList m_explained;
};

void SkipNotes::skip(const Probe& probe, const EComPort& failure) {
    const PortDiagnosis diagnosis = PortDiagnosis::Diagnose(probe.name, failure);
    bool told = false;
    switch (diagnosis.problem()) {
    case PortDiagnosis::Problem::NotInGroup:
    case PortDiagnosis::Problem::GroupNotInLogin:
    case PortDiagnosis::Problem::NoAccess: {
        // The fix of a mode that lets nobody in (a udev rule) is the same whatever the group.
        const QString key = diagnosis.problem() == PortDiagnosis::Problem::NoAccess
                                ? QStringLiteral("mode")
                                : QStringLiteral("group %1 %2")
                                      .arg(int(diagnosis.problem()))
                                      .arg(diagnosis.groupName());
        told = m_explained.contains(key);
        m_explained << key;
        break;
    }
    default:
        break;
    }
    if (told) {
        PrintErr(QStringLiteral("korvu: %1: %2; skipped (as above)")
                     .arg(probe.shown, PortCause(failure, diagnosis, true)));
        return;
    }
    // The cause, and where there is one, what stands in the way on a line of its own.
    QString cause = PortCause(failure, diagnosis);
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

QString NoAnswerHint(const PortOptions& options) {
    return QStringLiteral("Is the calculator on and ready to link, on a port asked, at %1 baud "
                          "(--baud)? \"korvu doctor\" says what stands in the way of a port; "
                          "--skip PORT leaves out one that must not get the byte AA.")
        .arg(BaudRateToStr(options.baudRate));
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

PortSurvey SurveyPorts(const PortOptions& options, const QStringList& extraPorts,
                       const QStringList& skipped, bool onlyGiven) {
    const QStringList names = candidates(extraPorts, skipped, onlyGiven);
    if (names.isEmpty() && onlyGiven)
        throw CliError(ExitCode::CalculatorError,
                       QStringLiteral("no port is left to ask: every port given is left out"));
    if (names.isEmpty())
        throw CliError(ExitCode::CalculatorError,
                       skipped.isEmpty()
                           ? QStringLiteral("the system lists no serial port; name one with --port")
                           : QStringLiteral("no serial port is left to ask: the system lists "
                                            "none but those left out; name one with --port"));
    SkipNotes notes;
    const auto skip = [&notes](const Probe& probe, const EComPort& failure) {
        notes.skip(probe, failure);
    };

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
            skip(*probe, EComPort(EComPort::Failed::Write, TComPort::timedOutError(), probe->name));
            probe->port.Close();
            continue;
        }
        // What arrived, counted without wrapping: 65536 bytes of a flood leave RxCount at 0.
        if (probe->values.RxReceived() == 0) {
            survey.silent << probe->name;
            continue;
        }
        if (const ReplyVerdict verdict = probe->commands.ConnectVerdict();
            verdict != ReplyVerdict::Answer) {
            PrintErr(QStringLiteral("korvu: %1: %2").arg(probe->shown, ReplyProblem(verdict)));
            continue;
        }
        try {
            probe->port.QueueStr(QByteArray(1, char(LinkCommands::DisconnectByte)));
        } catch (const EComPort& failure) {
            // The answer counts; the link ends with the port anyway.
            PrintErr(
                QStringLiteral("korvu: %1: %2").arg(probe->shown, PortCause(probe->name, failure)));
        }
        survey.answered << PortAnswer{probe->name, probe->values.RxBuffer};
    }
    // Closing a port discards what it has not sent yet, and on a pseudo-terminal what the peer
    // has not read yet: give each FF the time to leave (ten bits a byte) and to be taken in.
    if (!survey.answered.isEmpty())
        Delay(int(qCeil(10.0 * 1000.0 / BaudRateValue(options.baudRate))) + DisconnectCarryMs);
    if (survey.answered.isEmpty()) {
        QStringList askedNames;
        for (const Probe* probe : asked)
            askedNames << probe->shown;
        throw CliError(ExitCode::CalculatorError,
                       QStringLiteral("no calculator answered (%1 of %2 ports asked%3)\n  %4")
                           .arg(asked.size())
                           .arg(names.size())
                           .arg(askedNames.isEmpty()
                                    ? QString()
                                    : QStringLiteral(": ") + askedNames.join(QStringLiteral(", ")))
                           .arg(NoAnswerHint(options)));
    }
    return survey;
}
