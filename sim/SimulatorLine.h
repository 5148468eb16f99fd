#pragma once

#include "link/SerialPort.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;

// The calculator's end of the serial line: a pseudo-terminal whose slave the commander opens, or
// a real serial port. Moves raw bytes both ways without blocking the event loop; output waits in
// a queue until the line accepts it.
class SimulatorLine : public QObject {
    Q_OBJECT

public:
    // After the last byte before a hang-up, how long the reader gets to take what is already in
    // the pseudo-terminal: closing the master discards unread input.
    static constexpr int HangUpLingerMs = 500;

    explicit SimulatorLine(QObject* parent = nullptr);
    ~SimulatorLine() override;

    bool openPty(QString* error);
    bool openPort(const QString& device, qint32 baud, QString* error);
    void close();
    bool isOpen() const;
    // The slave path of the pseudo-terminal, or the serial port's name.
    QString deviceName() const;
    // A descriptor of the pseudo-terminal's slave, where the commander's line settings can be
    // read back; -1 without a pseudo-terminal.
    int ptySlaveDescriptor() const { return m_keptSlave; }

    void send(const QByteArray& bytes);
    // True when every queued byte has been handed to the line.
    bool isIdle() const;
    // Hang up once this many more bytes have gone out; a negative count never hangs up.
    void setHangUpAfter(qint64 bytes);
    // Sends every received byte straight back, as a loopback cable or an echoing adapter does.
    void setEcho(bool echo) { m_echo = echo; }
    // Takes what arrives only ms after it could be read, as a calculator busy elsewhere.
    void setReadDelay(int ms) { m_readDelayMs = qMax(0, ms); }
    // Whether the pseudo-terminal opened next keeps a slave descriptor of our own. Without one,
    // a client's close is the last close of the device, and the line waits for the next client.
    void setHoldsDevice(bool holds) { m_holdsDevice = holds; }

signals:
    void dataReceived(const QByteArray& bytes);
    // The output queue ran empty after it had to wait for the line.
    void drained();
    // The line was closed on purpose by the hang-up count.
    void hungUp();
    void failed(const QString& message);

private:
    qint64 pendingBytes() const { return m_out.size() - m_outPos; }
    void readPty();
    void readWhenDue();
    // No client has the pseudo-terminal open (only without a descriptor of our own): nothing to
    // read until one opens it.
    void noClient();
    void readPort();
    // Notices every close of the pseudo-terminal's slave by a client.
    void watchClientCloses(const char* slavePath);
    void releaseExclusiveUse();
    // Writes as much as the line accepts; announceDrained only from the line's own notifications,
    // so that send() never calls back into its caller.
    void flushOutput(bool announceDrained);
    qint64 writeSome(const char* data, qint64 size);
    void startHangUp();
    void checkHangUpLinger();
    void finishHangUp();
    void fail(const QString& message);
    void receive(const QByteArray& bytes);

    int m_master = -1;
    int m_keptSlave = -1;
    QString m_deviceName;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    int m_closeWatch = -1;
    QSocketNotifier* m_closeNotifier = nullptr;
    SerialPort* m_serial = nullptr;

    QByteArray m_out;
    qint64 m_outPos = 0;
    qint64 m_hangUpAfter = -1;
    qint64 m_sentSinceHangUpSet = 0;
    bool m_hangingUp = false;
    bool m_echo = false;
    int m_readDelayMs = 0;
    bool m_holdsDevice = true;
    bool m_clientGone = false;
    QTimer m_readLateTimer;
    int m_lingerWaited = 0;
    QTimer m_lingerTimer;
};
