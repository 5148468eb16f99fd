#include "link/LinkCommands.h"

#include "link/TComPort.h"
#include "program/ProgramSize.h"

#include <utility>

LinkCommands::LinkCommands(TComPort& port, SharedValues& values, LinkWindow& window,
                           StepGuard guard)
    : m_port(port), m_values(values), m_window(window), m_guard(std::move(guard)) {
    // The calculator's timings are in milliseconds: a coarse timer may be 5 % late.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_clock.start();
    connect(&m_timer, &QTimer::timeout, this, [this] { runStep(std::exchange(m_next, {})); });
    // What came on an earlier opening of the port, perhaps from another device, says nothing
    // about the line that is open now.
    connect(&m_port, &TComPort::AfterOpen, this, [this] { m_arrivals.clear(); });
}

int LinkCommands::ReadWaitMsAt(qint32 baudRate) {
    // A frame is at most 12 bits: start, eight data bits, parity, two stop bits. At 9600 baud
    // 200 such frames take 250 ms, so the fixed wait leaves the calculator 750 ms to begin.
    constexpr qint64 FrameBits = 12;
    constexpr qint64 SlackMs = ReadWaitMs - MaxProgramBytes * FrameBits * 1000 / 9600;
    if (baudRate <= 0)
        return ReadWaitMs;
    const qint64 lineMs = (MaxProgramBytes * FrameBits * 1000 + baudRate - 1) / baudRate;
    return int(qMax<qint64>(ReadWaitMs, lineMs + SlackMs));
}

void LinkCommands::start(const std::function<void()>& first) {
    if (m_running)
        return;
    m_running = true;
    runStep(first);
}

void LinkCommands::after(int ms, std::function<void()> step) {
    m_next = std::move(step);
    m_timer.start(qMax(0, ms));
}

void LinkCommands::runStep(const std::function<void()>& step) {
    m_guard(step);
    // A step that failed, or the last one, ends the command.
    if (m_timer.isActive())
        return;
    m_next = {};
    m_running = false;
    emit Ended();
}

void LinkCommands::send(quint8 command) {
    m_port.WriteStr(QByteArray(1, char(command)));
}

void LinkCommands::RxChar(int count) {
    const QByteArray bytes = m_port.ReadStr(count);
    const qsizetype room = qMax<qsizetype>(0, RxBufferCap - m_values.RxBuffer.size());
    m_values.RxBuffer.append(bytes.left(room));
    m_values.RxOverflow += qMax<qsizetype>(0, bytes.size() - room);
    m_values.RxCount = quint16(m_values.RxCount + quint16(count));
    // A line that keeps sending between commands leaves only its latest arrivals.
    if (m_arrivals.size() >= 4096)
        m_arrivals = {m_arrivals.constLast()};
    m_arrivals.append({m_clock.elapsed(), bytes.size()});
}

void LinkCommands::MarkSent() {
    // Of what came before the command byte, the latest arrival tells whether the line was busy.
    if (!m_arrivals.isEmpty())
        m_arrivals = {m_arrivals.constLast()};
    m_sentAt = m_clock.elapsed();
}

QList<Arrival> LinkCommands::arrivalsFrom(qint64 at) const {
    QList<Arrival> timed;
    for (const Arrival& a : m_arrivals)
        timed.append({a.atMs - at, a.bytes});
    return timed;
}

ReplyVerdict LinkCommands::ConnectVerdict() const {
    return JudgeConnect(m_values.RxBuffer, arrivalsFrom(m_sentAt));
}

bool LinkCommands::talkedSinceCommand() const {
    // What came before the command byte was judged with the command before it.
    QList<Arrival> since;
    for (const Arrival& a : arrivalsFrom(m_commandAt)) {
        if (a.atMs >= 0)
            since.append(a);
    }
    return LineTalksUnasked(since);
}

void LinkCommands::Connect() {
    start([this] { connectSteps({}); });
}

void LinkCommands::connectSteps(std::function<void()> whenLinked) {
    m_values.RxCount = 0;
    m_values.RxBuffer.clear();
    m_values.RxOverflow = 0;
    m_linkedAt.reset();
    MarkSent();
    m_commandAt = m_sentAt;
    send(ConnectByte);
    after(ConnectWaitMs, [this, whenLinked = std::move(whenLinked)] {
        if (judgeConnect() && whenLinked)
            whenLinked();
    });
}

bool LinkCommands::judgeConnect() {
    // A port that failed during the wait has been closed and reported; the command ends there.
    if (!m_port.Connected())
        return false;
    // A line that echoes, garbles or talks unasked is no calculator, whatever it said: the link
    // is not made, and nothing is read from or written to it.
    const auto refused = [this] {
        const std::optional<Notice> refusal = RefusalNotice(ConnectVerdict());
        if (refusal)
            m_window.ShowNotice(*refusal);
        return refusal.has_value();
    };
    if (refused())
        return false;
    // The 16-bit count wraps on a reply of 64 KiB; what was received says whether one came.
    if (m_values.RxReceived() == 0)
        m_window.ShowNotice(Notice::NoAnswer);
    // A reply that came while the notice was open still makes the link, once it is judged too.
    if (m_values.RxReceived() == 0 || refused())
        return false;
    m_window.SetLinkButtons(true);
    m_window.SetStepCountLabel(QString());
    m_window.SetVersionLabel(QString::fromLatin1(m_values.RxBuffer));
    m_linkedAt = m_clock.elapsed();
    return true;
}

void LinkCommands::afterListening(std::function<void()> step) {
    const qint64 since = m_linkedAt ? m_clock.elapsed() - *m_linkedAt : ListenBeforeCommandMs;
    const auto judged = [this, step = std::move(step)] {
        if (!m_port.Connected())
            return;
        // Since the last command byte the calculator has answered once, and sent nothing more.
        if (talkedSinceCommand()) {
            endLinkWith(Notice::Chatter);
            return;
        }
        step();
    };
    if (since >= ListenBeforeCommandMs)
        judged();
    else
        after(int(ListenBeforeCommandMs - since), judged);
}

void LinkCommands::endLink() {
    m_linkedAt.reset();
    m_window.SetLinkButtons(false);
    m_window.SetVersionLabel(QString());
}

void LinkCommands::endLinkWith(Notice notice) {
    m_window.ShowNotice(notice);
    endLink();
    m_window.ShowProgram();
}

void LinkCommands::Disconnect() {
    start([this] {
        send(DisconnectByte);
        m_linkedAt.reset();
        m_window.SetLinkButtons(false);
        m_window.SetVersionLabel(QString());
        m_window.SetStepCountLabel(QString());
    });
}

void LinkCommands::Read() {
    start([this] { readSteps(false); });
}

void LinkCommands::readSteps(bool check) {
    afterListening([this, check] {
        // The program in memory stays until a new one is accepted.
        m_values.RxBuffer.clear();
        m_values.RxOverflow = 0;
        m_values.RxCount = 0;
        m_commandAt = m_clock.elapsed();
        send(ReadByte);
        // At slow rates a full program takes longer than the fixed wait to come down the line.
        after(ReadWaitMsAt(BaudRateValue(m_port.BaudRate())), [this, check] { judgeRead(check); });
    });
}

void LinkCommands::judgeRead(bool check) {
    if (!m_port.Connected())
        return;
    // A program that ends in XOFF has stopped our output under Software flow; no XON follows.
    const TComFlowControl& flow = m_port.CurrentSettings().FlowControl;
    if (flow.XonXoffOut && flow.XonXoffIn)
        m_port.RestartOutput();
    // Judged on what was received, not on the 16-bit count that wraps at 64 KiB.
    const bool inTime = m_values.RxReceived() > 0;
    if (!inTime)
        m_window.ShowNotice(Notice::NoData);
    // A reply that began while that notice was open may still be arriving: no part of it
    // replaces the user's program. A new Connect and Read fetch it whole.
    if (!inTime && m_values.RxReceived() > 0) {
        endLinkWith(Notice::LateReply);
        return;
    }
    if (m_values.RxReceived() > MaxProgramBytes) {
        m_window.ShowNotice(Notice::TooLarge);
        return;
    }
    // The calculator sends its program in one burst.
    if (talkedSinceCommand()) {
        endLinkWith(Notice::Chatter);
        return;
    }
    endLink();
    // Nothing received is no program: the user's own stays, shown as it is.
    if (m_values.RxReceived() == 0) {
        m_window.ShowProgram();
        return;
    }
    if (!check) {
        m_window.TakeProgram(m_values.RxBuffer);
        return;
    }
    m_window.ShowProgram();
    m_window.CheckWritten(m_written, m_values.RxBuffer);
}

void LinkCommands::Write() {
    writeSteps(false);
}

void LinkCommands::WriteAndCheck() {
    writeSteps(true);
}

void LinkCommands::writeSteps(bool check) {
    // What goes out is fixed now: a Load, Clear or Read during the wait changes nothing of it.
    const QByteArray program = m_values.ProgramImage;
    start([this, program, check] {
        // The calculator holds 200 bytes: a longer image is never sent, not even its command
        // byte.
        if (program.size() > MaxProgramBytes) {
            m_window.ShowNotice(Notice::TooLarge);
            return;
        }
        afterListening([this, program, check] {
            send(WriteByte);
            after(WriteWaitMs, [this, program, check] { sendProgram(program, check); });
        });
    });
}

void LinkCommands::sendProgram(const QByteArray& program, bool check) {
    if (!m_port.Connected())
        return;
    // Returns once the line has taken every byte.
    m_port.WriteStr(program);
    endLink();
    // The grid and the count show the program in memory, also where a Load during the wait
    // replaced the one that was sent.
    m_window.ShowProgram();
    if (!check)
        return;
    m_written = program;
    after(StoreWaitMs, [this] { connectSteps([this] { readSteps(true); }); });
}
