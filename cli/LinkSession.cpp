/*
 * Runs the link commands on one port and turns their outcomes into return values or CliErrors.
 * open() comes first, then connect(), then read() or write(). Each goes through run(), which shows
 * the phase and translates port failures; link commands also go through runCommand(), which
 * dispatches events until they end. Program bytes pass through m_values, and judgements come back
 * as notices in m_window, taken after the command. Failures met inside event handlers are stored
 * in m_stepFailure or m_lineFailure and thrown once control is back.
 */
#include "cli/LinkSession.h"

#include "cli/Causes.h"
#include "cli/CliError.h"
#include "cli/CommandFiles.h"
#include "cli/ConsoleTrace.h"
#include "cli/Progress.h"
#include "link/Delay.h"
#include "program/ProgramSize.h"

#include <QEventLoop>
#include <QtMath>

#include <utility>

QString ReplyProblem(ReplyVerdict verdict) {
    switch (verdict) {
    case ReplyVerdict::Echo:
        return QStringLiteral("the line echoes what is sent: no calculator (a loopback cable or "
                              "an echoing adapter?)");
    case ReplyVerdict::Garbled:
        return QStringLiteral("not a calculator's answer (is the baud rate right?)");
    case ReplyVerdict::Unasked:
        return QStringLiteral("the line sends without being asked: no calculator (a GPS, a "
                              "modem?)");
    case ReplyVerdict::Answer:
        break;
    }
    // Answer is no problem and gives an empty text.
    return {};
}

LinkSession::LinkSession(const PortOptions& options, Progress& progress)
    : m_options(options), m_shownPort(ShownPort(options.port)), m_progress(progress),
      m_window(m_values), m_commands(m_port, m_values, m_window,
                                     [this](const std::function<void()>& step) {
                                         // A step can run from Qt's event dispatch, which
                                         // exceptions must not cross; the failure is kept for
                                         // runCommand() to throw.
                                         try {
                                             step();
                                         } catch (...) {
                                             m_stepFailure = std::current_exception();
                                         }
                                     }),
      m_stopGuard([this] {
          m_progress.clear();
          m_port.Close();
      }) {
    // Zero bytes from the line are program data.
    m_port.SetDiscardNull(false);
    m_port.SetPort(options.port);
    m_port.SetBaudRate(options.baudRate);
    m_port.SetFlowControl(options.flowControl);
    QObject::connect(&m_port, &TComPort::RxChar, &m_port, [this](int count) {
        m_commands.RxChar(count);
        showProgress();
    });
    // Kept until run() looks at it. It is not cleared, so once the line has failed, later calls of
    // run() on this session throw too.
    QObject::connect(&m_port, &TComPort::LineFailed, &m_port,
                     [this](const EComPort& failure) { m_lineFailure = failure; });
    if (options.trace)
        TraceLine(m_port, m_shownPort);
}

LinkSession::~LinkSession() {
    // This body runs before any member is destroyed, so the port closes while the commands, values
    // and window its signals lead to still exist.
    m_progress.clear();
    m_port.Close();
}

// Only port failures are translated; any other exception from command passes through unchanged.
template <typename F> void LinkSession::run(const QString& phase, Count count, F&& command) {
    m_phase = phase;
    m_count = count;
    showProgress();
    try {
        command();
    } catch (const EComPort& failure) {
        // A port that failed by itself tells why; the write that found it closed does not.
        const EComPort& cause = m_lineFailure ? *m_lineFailure : failure;
        throw CliError(ExitCode::PortError,
                       m_shownPort + QStringLiteral(": ") + PortCause(m_options.port, cause));
    }
    // The line can fail without command throwing, as the signal only stores the failure; without
    // this test the phase would pass as done.
    if (m_lineFailure)
        throw CliError(ExitCode::PortError, m_shownPort + QStringLiteral(": ") +
                                                PortCause(m_options.port, *m_lineFailure));
}

void LinkSession::runCommand(void (LinkCommands::*command)()) {
    m_stepFailure = {};
    // Connected before the start, so that Ended is not missed. Should the command end at once,
    // quit() does nothing to a loop not yet running; testing Running() before exec() then avoids a
    // wait without end.
    QEventLoop ended;
    QObject::connect(&m_commands, &LinkCommands::Ended, &ended, &QEventLoop::quit);
    (m_commands.*command)();
    // A quit asked of every loop of this thread ends this one early: the wait is the command's.
    while (m_commands.Running())
        ended.exec();
    // The exchange empties m_stepFailure before the throw, so the session does not hold on to a
    // failure already passed on.
    if (m_stepFailure)
        std::rethrow_exception(std::exchange(m_stepFailure, {}));
}

void LinkSession::showProgress() {
    QString text = m_phase + QStringLiteral("...");
    if (m_count != Count::Nothing && m_values.RxCount > 0)
        text += QStringLiteral(" %1 bytes").arg(m_values.RxCount);
    // Two bytes make a step and an odd last byte is not counted: 7 bytes show as "7 bytes (3
    // steps)", a single byte without steps.
    if (m_count == Count::Steps && m_values.RxCount > 1)
        text += QStringLiteral(" (%1 steps)").arg(m_values.RxCount >> 1);
    m_progress.show(text);
}

void LinkSession::open() {
    run(QStringLiteral("opening %1").arg(m_shownPort), Count::Nothing, [this] { m_port.Open(); });
}

void LinkSession::refuseLine(const QList<Notice>& notices) const {
    // The link commands judged the line; korvu words what they refused.
    for (const Notice notice : notices) {
        // Answer here means that the notice refuses nothing; the first notice that does refuse
        // decides the message.
        if (const ReplyVerdict verdict = RefusedAs(notice); verdict != ReplyVerdict::Answer)
            throw CliError(ExitCode::CalculatorError,
                           m_shownPort + QStringLiteral(": ") + ReplyProblem(verdict));
    }
}

QByteArray LinkSession::connect() {
    m_window.SetLinkButtons(false);
    run(QStringLiteral("connecting"), Count::Bytes, [this] { runCommand(&LinkCommands::Connect); });
    // Comes before the test of linked(), so that an echoing line is reported as an echo and not as
    // a silent calculator.
    refuseLine(m_window.takeNotices());
    if (!m_window.linked())
        throw CliError(ExitCode::CalculatorError,
                       m_shownPort +
                           QStringLiteral(": the calculator does not answer\n  Is it switched "
                                          "on, its cable in, and does it run at %1 baud "
                                          "(--baud)? \"korvu find\" asks every port.")
                               .arg(BaudRateToStr(m_options.baudRate)));
    return m_window.version().toLatin1();
}

QByteArray LinkSession::read() {
    run(QStringLiteral("receiving"), Count::Steps, [this] { runCommand(&LinkCommands::Read); });
    // Taken once into a local, as three tests need them; a refused line is reported ahead of a
    // missing or oversized program.
    const QList<Notice> notices = m_window.takeNotices();
    refuseLine(notices);
    if (notices.contains(Notice::NoData))
        throw CliError(ExitCode::CalculatorError,
                       m_shownPort + QStringLiteral(": the calculator sent no program\n  It holds "
                                                    "none, or it left the link after Connect: "
                                                    "see that it holds one, then read again."));
    if (notices.contains(Notice::TooLarge))
        throw CliError(ExitCode::CalculatorError,
                       m_shownPort +
                           QStringLiteral(": the calculator sent %1 bytes, more than the %2 "
                                          "a program holds\n  Is another device on this "
                                          "port, or does the calculator run at another baud "
                                          "rate than %3 (--baud)?")
                               .arg(m_values.RxReceived())
                               .arg(MaxProgramBytes)
                               .arg(BaudRateToStr(m_options.baudRate)));
    return m_values.ProgramImage;
}

// The inner scope ends before the storing wait, so that stops are held back only while the program
// is sent. For the time in the deferral's message, 200 bytes at 9600 baud take 10 * 1000 * 200 /
// 9600 = 208.3, rounded up to 209 ms.
void LinkSession::write(const QByteArray& program, bool lastStep) {
    m_values.ProgramImage = program;
    // Ten bits per byte on the wire: the time the line takes to carry the program, for which
    // the write waits before it returns.
    const int carryMs =
        int(qCeil(10.0 * 1000.0 * double(program.size()) / BaudRateValue(m_options.baudRate)));
    {
        // After "S" the calculator takes what follows as its program: a stop before that has
        // gone would leave it an empty one.
        const StopDeferral sending(
            QStringLiteral("sending the program first, so that the calculator does not keep an "
                           "empty one (at most %1 ms)")
                .arg(LinkCommands::WriteWaitMs + carryMs));
        const QString phase = QStringLiteral("sending %1 bytes").arg(program.size());
        run(phase, Count::Nothing, [this] { runCommand(&LinkCommands::Write); });
        const QList<Notice> notices = m_window.takeNotices();
        refuseLine(notices);
        // Here the program given is at fault, hence BadProgram, where read() reports the same
        // notice as CalculatorError.
        if (notices.contains(Notice::TooLarge))
            throw CliError(ExitCode::BadProgram,
                           TooLargeMessage(QStringLiteral("the program"), program.size()));
    }
    // The calculator has all of the program now: a stop while it stores it ends a finished write.
    std::optional<StopAfterTheWork> written;
    // The optional lets the object be made on a condition and still live to the end of the
    // function, over the storing wait. When a verify follows, a stop there does not count as a
    // finished write.
    if (lastStep)
        written.emplace(QStringLiteral("the program was written: the calculator has all of it"));
    // The wait goes through run() so that a line failure reported meanwhile ends as a PortError.
    run(QStringLiteral("storing"), Count::Nothing, [] { Delay(LinkCommands::StoreWaitMs); });
}
