#pragma once

#include "Notice.h"
#include "ReplyJudgement.h"
#include "SharedValues.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

class TComPort;

// What the link commands need of the window: its notices, the four link buttons, the two
// value labels and its view of the program.
class LinkWindow {
public:
    virtual ~LinkWindow() = default;
    // A modal notice; the window's events, the port's among them, run while it is open.
    virtual void ShowNotice(Notice notice) = 0;
    // Linked: Connect off, Disconnect, Read and Write on. Otherwise the reverse.
    virtual void SetLinkButtons(bool linked) = 0;
    virtual void SetVersionLabel(const QString& text) = 0;   // beside "Vers.:"
    virtual void SetStepCountLabel(const QString& text) = 0; // beside "PC:"
    // The step grid and the step count beside "PC:" show ProgramImage (through HexImage).
    virtual void ShowProgram() = 0;
};

// The conversation with the calculator. There is no framing: a reply is whatever arrived before
// a fixed wait ran out, and its length is RxCount.
class LinkCommands {
public:
    static constexpr quint8 ConnectByte = 0xAA;
    static constexpr quint8 ReadByte = 0x52;  // "R"
    static constexpr quint8 WriteByte = 0x53; // "S"
    static constexpr quint8 DisconnectByte = 0xFF;
    static constexpr int ConnectWaitMs = 1500;
    static constexpr int ReadWaitMs = 1000;
    // Read's wait at a baud rate: ReadWaitMs, or at slow rates long enough for the longest
    // program in the longest frames plus the slack that ReadWaitMs leaves at 9600 baud.
    static int ReadWaitMsAt(qint32 baudRate);
    static constexpr int WriteWaitMs = 1000;
    // RxBuffer keeps at most this many bytes: far above a program and a version text, and a
    // line that keeps sending cannot fill the memory.
    static constexpr qsizetype RxBufferCap = 64 * 1024;

    LinkCommands(TComPort& port, SharedValues& values, LinkWindow& window);

    void Connect();
    void Disconnect();
    void Read();
    // Sends the program as it is when Write starts, whatever happens during the wait.
    void Write();
    // The receive event: take the count bytes that wait, keep and count them.
    void RxChar(int count);
    // The moment Connect's byte goes out; TalkedUnasked then judges what came around it.
    void MarkSent();
    bool TalkedUnasked() const;

private:
    void send(quint8 command);

    TComPort& m_port;
    SharedValues& m_values;
    LinkWindow& m_window;
    // When bytes came, in milliseconds on m_clock.
    QElapsedTimer m_clock;
    QList<Arrival> m_arrivals;
    qint64 m_sentAt = 0;
};
