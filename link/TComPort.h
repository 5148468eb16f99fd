#pragma once

#include "link/ComTypes.h"
#include "link/DeviceLock.h"
#include "link/EComPort.h"
#include "link/SerialPort.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>

#include <optional>

// The serial port as the tool uses it. All of it runs on the window's thread: received bytes
// are collected whenever that thread dispatches events (its loop, a wait, a modal box) and
// reported by RxChar with the number of bytes waiting; they stay waiting until ReadStr takes them.
class TComPort : public QObject {
    Q_OBJECT
public:
    // The line settings the setup dialog shows and changes.
    struct Settings {
        QString Port = QStringLiteral("COM1");
        TBaudRate BaudRate = br1200;
        TDataBits DataBits = dbEight;
        TStopBits StopBits = sbOneStopBit;
        TParityBits Parity = prNone;
        TComFlowControl FlowControl;
        bool operator==(const Settings&) const = default;
    };

    explicit TComPort(QObject* parent = nullptr);
    ~TComPort() override;

    const Settings& CurrentSettings() const { return m_settings; }
    QString Port() const { return m_settings.Port; }
    TBaudRate BaudRate() const { return m_settings.BaudRate; }
    TFlowControl FlowControl() const { return m_settings.FlowControl.FlowControl(); }
    bool DiscardNull() const { return m_discardNull; }

    void SetPort(const QString& port) { m_settings.Port = port; }
    void SetBaudRate(TBaudRate rate);
    void SetFlowControl(TFlowControl mode);
    void SetDiscardNull(bool discard) { m_discardNull = discard; }
    // Applies all settings. On an open port the line changes at once; a new port name closes
    // the port and opens the new one (both events run). Failures raise EComPort.
    void ApplySettings(const Settings& settings);

    bool Connected() const;
    // Opens the named port exclusively, applies every setting, then raises AfterOpen. On failure
    // the port stays closed and EComPort is raised; no AfterOpen.
    void Open();
    // Stops receive events, discards what is not yet read, lets the line take what was written
    // (at most that many bytes' time on the line plus a second), closes, then raises AfterClose.
    // Does nothing when closed.
    void Close();

    // One write of the bytes as they are. Returns once the line has taken them all, or raises
    // EComPort when the line fails, has not accepted them within 100 ms per byte plus 1000 ms,
    // or has not sent them within their time on the line plus a second. Dispatches no window
    // events and raises no receive event meanwhile.
    int WriteStr(const QByteArray& bytes);
    // Hands the bytes to the port and returns at once: they leave while events are dispatched,
    // as the line takes them. PendingOutput tells how many have not left yet.
    void QueueStr(const QByteArray& bytes);
    qint64 PendingOutput() const;
    // Output that the peer's XOFF stopped goes on, as if XON had come. Does nothing when closed.
    void RestartOutput();
    // Takes up to count bytes that are already waiting; never waits.
    QByteArray ReadStr(int count);
    // Bytes received and not yet taken.
    int InputCount() const { return int(m_input.size()); }

    // The system's numbers for a write that ran out of time, a line that failed without a number
    // of its own, and a setting refused without one.
    static int timedOutError();
    static int inputOutputError();
    static int refusedError();

signals:
    void AfterOpen();
    void AfterClose();
    void RxChar(int count);
    // The open port failed by itself (device gone, line hung up). It has been closed already;
    // the error is for the user.
    void LineFailed(const EComPort& error);
    // Every byte as it is handed to the line or taken from it, for those who watch the line.
    void BytesSent(const QByteArray& bytes);
    void BytesReceived(const QByteArray& bytes);

private:
    void collectInput();
    void deliverInput();
    void onError(SerialPort::SerialPortError error);
    void reportQueued(qint64 count);
    // Applies every line setting to the open port; raises EComPort("SetCommState function
    // failed") with the first refusal's error number.
    void applyLine();
    // Milliseconds that many bytes take on the line at the current settings.
    qint64 lineMs(qint64 bytes) const;
    // Waits, without dispatching events, until the system has sent every byte handed to it;
    // false when the deadline came first.
    static bool waitUntilSent(SerialPort* serial, QDeadlineTimer deadline);

    // The system's part, in TComPort_unix.cpp and TComPort_win.cpp.
    bool restrictXonXoff();
    enum class ModemLine { DTR, RTS };
    bool setModemLine(ModemLine line, bool on);
    static bool linesTake(TStopBits bits);
    static int lastSystemError(int fallback);
    static void clearSystemError();
    static int lineError(SerialPort* serial);
    static int openError(const SerialPort& serial);
    // Bytes the system holds for the line and has not sent yet; 0 where it cannot tell (a
    // pseudo-terminal hands them to its other end at once).
    static qint64 outputQueued(SerialPort* serial);

    Settings m_settings;
    bool m_discardNull = true;
    QPointer<SerialPort> m_serial;
    std::optional<DeviceLock> m_lock; // held while the port is open
    QByteArray m_input;
    QByteArray m_queued; // queued bytes the line has not taken yet
    bool m_inWrite = false;
    bool m_configuring = false;
    bool m_deliveryQueued = false;
};
