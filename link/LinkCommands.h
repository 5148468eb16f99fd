#pragma once

#include "link/Notice.h"
#include "link/ReplyJudgement.h"
#include "program/SharedValues.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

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
    // Read took a program: it becomes ProgramImage and HexImage and is shown.
    virtual void TakeProgram(const QByteArray& program) = 0;
    // The read-back of a checked Write: compared with what was written; the program in memory
    // stays.
    virtual void CheckWritten(const QByteArray& written, const QByteArray& readBack) {
        Q_UNUSED(written);
        Q_UNUSED(readBack);
    }
};

// The conversation with the calculator. There is no framing: a reply is whatever arrived before
// a fixed wait ran out, and its length is RxCount.
//
// A command is a short run of timed steps: it sends, a precise timer waits, then it sends again
// or judges. Starting one returns at once; Ended follows when its last step is done. The wait is
// the clock's alone: whatever loop runs when the timer is due (a menu's, a box's, a dialog's)
// runs the next step, so nothing opened meanwhile can make the calculator wait longer.
class LinkCommands : public QObject {
    Q_OBJECT
public:
    // Runs one step the way the owner runs its reactions; it must not let a failure out, since
    // the steps after a wait come from the event loop. The command ends at a step that failed.
    using StepGuard = std::function<void(const std::function<void()>& step)>;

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
    // After the program has gone out, the calculator gets this long to store it before the line
    // is closed or the next command comes.
    static constexpr int StoreWaitMs = 1000;
    // RxBuffer keeps at most this many bytes: far above a program and a version text, and a
    // line that keeps sending cannot fill the memory.
    static constexpr qsizetype RxBufferCap = 64 * 1024;

    LinkCommands(TComPort& port, SharedValues& values, LinkWindow& window, StepGuard guard);

    // Each starts its command unless one is running; a command without a wait, or one that
    // fails before it, has ended when the call returns.
    void Connect();
    void Disconnect();
    void Read();
    // Sends the program as it is when Write starts, whatever happens during the wait.
    void Write();
    // Write, then, once the calculator has stored it, Connect and Read; the program read back
    // goes to CheckWritten instead of replacing the one in memory.
    void WriteAndCheck();
    bool Running() const { return m_running; }
    // The receive event: take the count bytes that wait, keep and count them.
    void RxChar(int count);
    // The moment Connect's byte goes out; ConnectVerdict then judges what came around it.
    void MarkSent();
    // Connect's reply and its timing judged as one: what the window and korvu both go by.
    ReplyVerdict ConnectVerdict() const;

signals:
    void Ended();

private:
    void start(const std::function<void()>& first);
    // The command's next step, due ms from now.
    void after(int ms, std::function<void()> step);
    void runStep(const std::function<void()>& step);
    void send(quint8 command);
    // Arrivals timed from the given moment on m_clock.
    QList<Arrival> arrivalsFrom(qint64 at) const;
    // Since the latest Connect or Read byte the line has sent more than one burst.
    bool talkedSinceCommand() const;
    void connectSteps(std::function<void()> whenLinked);
    // True when the link is made.
    bool judgeConnect();
    // Runs step once the line has had ListenBeforeCommandMs since the link was made, unless it
    // talked unasked meanwhile: then the link ends with the notice.
    void afterListening(std::function<void()> step);
    void endLink();
    // The link ends with the notice; the program in memory stays and is shown.
    void endLinkWith(Notice notice);
    void readSteps(bool check);
    void judgeRead(bool check);
    void writeSteps(bool check);
    void sendProgram(const QByteArray& program, bool check);

    TComPort& m_port;
    SharedValues& m_values;
    LinkWindow& m_window;
    StepGuard m_guard;
    QTimer m_timer;
    std::function<void()> m_next;
    bool m_running = false;
    // When bytes came, in milliseconds on m_clock.
    QElapsedTimer m_clock;
    QList<Arrival> m_arrivals;
    qint64 m_sentAt = 0;
    qint64 m_commandAt = 0; // when the latest Connect or Read byte went out
    std::optional<qint64> m_linkedAt;
    QByteArray m_written; // what a checked Write sent
};
