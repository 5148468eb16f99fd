#pragma once

#include "cli/ExitCode.h"
#include "cli/LinkSession.h"

#include <QList>
#include <QString>

#include <functional>

// What became of one port's transfer.
struct PortOutcome {
    ExitCode code = ExitCode::Ok;
    QString failure; // the message, naming the port, where code is not Ok
};

// Runs a transfer on every port at once, each on a thread of its own with a LinkSession of its
// own, opened before job is called, so that every port has its own waits on its own event loop
// and a slow or failing one holds up no other. Returns when every transfer has ended, with the
// outcomes in the order of the ports; job keeps its results where index says. A stop signal
// closes every port, and where a program is on its way, that is sent in full first.
QList<PortOutcome> RunOnPorts(const QList<PortOptions>& ports,
                              const std::function<void(qsizetype index, LinkSession&)>& job);

// The failure as one port's message: "PORT: ..." (the session's own already name their port).
QString PortFailureText(const PortOptions& port, const PortOutcome& outcome);
