#include "LinkCommands.h"

#include "Delay.h"
#include "HexCodec.h"
#include "Step.h"
#include "TComPort.h"

LinkCommands::LinkCommands(TComPort& port, SharedValues& values, LinkWindow& window)
    : m_port(port), m_values(values), m_window(window) {
    m_clock.start();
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

bool LinkCommands::TalkedUnasked() const {
    QList<Arrival> timed;
    for (const Arrival& a : m_arrivals)
        timed.append({a.atMs - m_sentAt, a.bytes});
    return LineTalksUnasked(timed);
}

void LinkCommands::Connect() {
    m_values.RxCount = 0;
    m_values.RxBuffer.clear();
    m_values.RxOverflow = 0;
    MarkSent();
    send(ConnectByte);
    Delay(ConnectWaitMs);
    // A port that failed during the wait has been closed and reported; the command ends there.
    if (!m_port.Connected())
        return;
    // A line that talks unasked is no calculator, whatever it said: the link is not made.
    if (TalkedUnasked()) {
        m_window.ShowNotice(Notice::Chatter);
        return;
    }
    // The 16-bit count wraps on a reply of 64 KiB; what was received says whether one came.
    if (m_values.RxReceived() == 0)
        m_window.ShowNotice(Notice::NoAnswer);
    // A reply that came while the notice was open still makes the link.
    if (m_values.RxReceived() == 0)
        return;
    m_window.SetLinkButtons(true);
    m_window.SetStepCountLabel(QString());
    m_window.SetVersionLabel(QString::fromLatin1(m_values.RxBuffer));
}

void LinkCommands::Disconnect() {
    send(DisconnectByte);
    m_window.SetLinkButtons(false);
    m_window.SetVersionLabel(QString());
    m_window.SetStepCountLabel(QString());
}

void LinkCommands::Read() {
    // The program in memory stays until a new one is accepted.
    m_values.RxBuffer.clear();
    m_values.RxOverflow = 0;
    m_values.RxCount = 0;
    send(ReadByte);
    // At slow rates a full program takes longer than the fixed wait to come down the line.
    Delay(ReadWaitMsAt(BaudRateValue(m_port.BaudRate())));
    if (!m_port.Connected())
        return;
    // Judged on what was received, not on the 16-bit count that wraps at 64 KiB.
    if (m_values.RxReceived() == 0)
        m_window.ShowNotice(Notice::NoData);
    if (m_values.RxReceived() > MaxProgramBytes) {
        m_window.ShowNotice(Notice::TooLarge);
        return;
    }
    m_window.SetLinkButtons(false);
    m_window.SetVersionLabel(QString());
    m_values.ProgramImage = m_values.RxBuffer;
    m_values.HexImage = StrToHex(m_values.ProgramImage);
    m_window.ShowProgram();
}

void LinkCommands::Write() {
    // What goes out is fixed now: a Load, Clear or Read during the wait changes nothing of it.
    const QByteArray program = m_values.ProgramImage;
    // The calculator holds 200 bytes: a longer image is never sent, not even its command byte.
    if (program.size() > MaxProgramBytes) {
        m_window.ShowNotice(Notice::TooLarge);
        return;
    }
    send(WriteByte);
    Delay(WriteWaitMs);
    if (!m_port.Connected())
        return;
    m_port.WriteStr(program);
    m_window.SetLinkButtons(false);
    m_window.SetVersionLabel(QString());
    // RxCount still counts the version reply here; the count is the program that was sent.
    m_window.SetStepCountLabel(QString::number(program.size() >> 1));
}
