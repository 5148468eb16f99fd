#pragma once

#include "cli/ConsoleLinkWindow.h"
#include "cli/StopSignals.h"
#include "link/ComTypes.h"
#include "link/EComPort.h"
#include "link/LinkCommands.h"
#include "link/ReplyJudgement.h"
#include "link/TComPort.h"
#include "program/SharedValues.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

class Progress;

struct PortOptions {
    QString port;
    TBaudRate baudRate = br9600;
    TFlowControl flowControl = fcNone;
    bool trace = false; // every byte on the line to stderr
};

// What korvu says of a reply that is no calculator's.
QString ReplyProblem(ReplyVerdict verdict);

// One open port and the link commands on it, with the window's bytes, waits and judgements.
// Every failure ends as a CliError naming the port: the port's as PortError, the calculator's
// as CalculatorError. A stop signal closes the port and ends korvu, except while a program is
// on its way to the calculator.
class LinkSession {
public:
    LinkSession(const PortOptions& options, Progress& progress);
    ~LinkSession();
    LinkSession(const LinkSession&) = delete;
    LinkSession& operator=(const LinkSession&) = delete;

    void open();
    // Returns the calculator's version text. A line that echoes, answers with no text or talks
    // unasked is refused.
    QByteArray connect();
    // Returns the calculator's program, at most 200 bytes and at least one.
    QByteArray read();
    // Sends the program (at most 200 bytes) and waits until the line has carried it and the
    // calculator has had time to store it. Where the write is the last step (no verify
    // follows), a stop during that storing wait ends korvu as a finished write.
    void write(const QByteArray& program, bool lastStep);

private:
    // What the status line counts while a command waits.
    enum class Count { Nothing, Bytes, Steps };
    template <typename F> void run(const QString& phase, Count count, F&& command);
    // Starts a link command and dispatches this thread's events until it has ended; a step that
    // failed on the way fails here.
    void runCommand(void (LinkCommands::*command)());
    void showProgress();
    // Throws the calculator's error for a notice that refused the line.
    void refuseLine(const QList<Notice>& notices) const;

    PortOptions m_options;
    QString m_shownPort;
    Progress& m_progress;
    TComPort m_port;
    SharedValues m_values;
    ConsoleLinkWindow m_window;
    LinkCommands m_commands;
    QString m_phase;
    Count m_count = Count::Nothing;
    std::optional<EComPort> m_lineFailure;
    std::exception_ptr m_stepFailure;
    // Last, so that it goes first: a stop that waited is taken while the port is still there.
    StopGuard m_stopGuard;
};
