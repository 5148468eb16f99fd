/*
 * Writes one program to several calculators at once and reports on each port in turn. The ports
 * are either those named, checked for repeats, or those where a survey got an answer; each gets a
 * copy of the options with its own port name, and RunOnPorts carries out the transfers in
 * parallel. Results are printed after every transfer has ended, so the lines come in port order
 * and do not mix.
 */
#include "Arguments.h"
#include "Causes.h"
#include "Commands.h"
#include "Console.h"
#include "PortSurvey.h"
#include "PortThreads.h"
#include "Transfers.h"

#include <QFileInfo>

#include <vector>

namespace {

// The device a port name stands for, so that two names of one port are known as one.
QString deviceOf(const QString& port) {
    const QString path = port.contains(u'/') ? port : QStringLiteral("/dev/") + port;
    // The canonical path follows links, so a /dev/serial/by-id link and ttyUSB0 compare equal when
    // they lead to one device. It is empty for a path that does not exist, and the name is then
    // compared as given.
    const QString device = QFileInfo(path).canonicalFilePath();
    return device.isEmpty() ? port : device;
}

void refuseTwice(const QStringList& ports) {
    QStringList devices;
    for (const QString& port : ports) {
        const QString device = deviceOf(port);
        if (devices.contains(device))
            UsageError(QStringLiteral("write"),
                       QStringLiteral("port '%1' is named twice").arg(ShownPort(port)));
        devices << device;
    }
}

} // namespace

ExitCode MultiPortWriteCommand(const PortOptions& line, const QStringList& ports, bool all,
                               const FileArg& input, bool verify) {
    // With all, the ports given are extras to the survey, which drops repeats by device itself.
    if (!all)
        refuseTwice(ports);
    // Judged once, before any port is asked or opened.
    const QByteArray program = ProgramToWrite(line, input, verify);
    QList<PortOptions> targets;
    const auto target = [&line](const QString& port) {
        PortOptions options = line;
        options.port = port;
        return options;
    };
    if (all) {
        const PortSurvey survey = SurveyPorts(line, ports);
        NoteSilentPorts(survey);
        for (const PortAnswer& answer : survey.answered)
            targets << target(answer.port);
    } else {
        for (const QString& port : ports)
            targets << target(port);
    }

    // One slot per port thread, each written by its own thread only.
    std::vector<QByteArray> versions(size_t(targets.size()));
    const QList<PortOutcome> outcomes =
        RunOnPorts(targets, [&](qsizetype index, LinkSession& session) {
            versions[size_t(index)] = session.connect();
            session.write(program);
            if (!verify)
                return;
            session.connect();
            CheckReadBack(program, session.read());
        });

    ExitCode result = ExitCode::Ok;
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const PortOutcome& outcome = outcomes[i];
        if (outcome.code != ExitCode::Ok) {
            PrintErr(QStringLiteral("korvu: ") + PortFailureText(targets[i], outcome));
            // The first failure in port order sets the exit status, whichever happened first in
            // time; later ports are still reported.
            if (result == ExitCode::Ok)
                result = outcome.code;
            continue;
        }
        PrintOut(QStringLiteral("%1: written, %2%3; version %4")
                     .arg(ShownPort(targets[i].port), SizeText(program),
                          verify ? QStringLiteral(", verified") : QString(),
                          ShownVersion(versions[size_t(i)])));
    }
    return result;
}
