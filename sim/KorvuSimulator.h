#pragma once

#include "sim/SimulatorLine.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

// A Korvu calculator at the far end of a serial line. It answers the commander's command bytes:
// 0xAA (Connect) with its version text, "R" (Read) with its program, "S" (Write) by storing the
// bytes that follow until the line goes quiet, 0xFF (Disconnect) with nothing. Knobs let tests
// make it slow, silent, chatty, faulty or hang up.
class KorvuSimulator : public QObject {
    Q_OBJECT

public:
    static constexpr quint8 ConnectCommand = 0xAA;
    static constexpr quint8 ReadCommand = 0x52;
    static constexpr quint8 WriteCommand = 0x53;
    static constexpr quint8 DisconnectCommand = 0xFF;
    // The commander sends the program 1000 ms after "S"; this leaves room for a slow sender.
    static constexpr int DefaultFirstByteTimeoutMs = 2500;
    // The program comes in one write, so a pause this long means it is complete.
    static constexpr int DefaultProgramGapMs = 200;
    // The longest program file loadProgram takes.
    static constexpr qint64 ProgramFileLimit = 1 << 20;
    // What the extra bytes of an over-long Read answer hold.
    static constexpr char ExtraReplyByte = char(0xEE);

    static QByteArray defaultVersion() { return QByteArrayLiteral("KORVU 1.0"); }
    // A command byte as the simulator's reports name it, e.g. "Read (0x52)"; any other byte in
    // hexadecimal.
    static QString commandName(quint8 command);

    explicit KorvuSimulator(QObject* parent = nullptr);
    ~KorvuSimulator() override;

    bool openPty(QString* error = nullptr);
    bool openPort(const QString& device, qint32 baud, QString* error = nullptr);
    void close();
    bool isOpen() const;
    // The device the commander opens: the pseudo-terminal's slave path or the serial port.
    QString deviceName() const;
    // Where the line settings the commander made on the pseudo-terminal can be read back
    // (tcgetattr); -1 on a serial port.
    int ptySlaveDescriptor() const { return m_line.ptySlaveDescriptor(); }

    QByteArray version() const { return m_version; }
    void setVersion(const QByteArray& text) { m_version = text; }
    QByteArray program() const { return m_program; }
    void setProgram(const QByteArray& bytes) { m_program = bytes; }
    bool loadProgram(const QString& path, QString* error = nullptr);
    bool saveProgram(const QString& path, QString* error = nullptr) const;

    bool isSilent() const { return m_silent; }
    void setSilent(bool silent) { m_silent = silent; }
    void setReplyDelay(int ms) { m_replyDelayMs = qMax(0, ms); }
    // Splits every answer into pieces of chunkBytes with gapMs between them; 0 bytes: one piece.
    void setChunking(int chunkBytes, int gapMs);
    void setExtraReplyBytes(int count) { m_extraReplyBytes = qMax(0, count); }
    // Hangs up (closes the line, the pseudo-terminal vanishes) once this many more bytes have
    // gone out; negative: never. Holds for the current or next opened line, once.
    void setDropLineAfter(int bytesSent);
    // Flips every bit of this byte of each program stored by "S"; negative: off.
    void setCorruptStoredByte(int index) { m_corruptIndex = index; }
    void setProgramTimeouts(int firstByteMs, int gapMs);
    // The line sends back every byte it receives, ahead of any answer; with setSilent, the line
    // is a loopback cable with no calculator on it.
    void setEcho(bool echo) { m_line.setEcho(echo); }
    // Takes every byte only ms after it arrived, as a calculator busy elsewhere, and keeps no
    // descriptor of its own on the pseudo-terminal opened next, so that the commander's close is
    // the last close of the device (ptySlaveDescriptor is then -1).
    void setReadLate(int ms) {
        m_line.setReadDelay(ms);
        m_line.setHoldsDevice(ms <= 0);
    }

    // A line of text nobody asked for every periodMs, as a GPS or a modem sends its reports,
    // while the line is open; 0: off. With setSilent the device answers nothing else.
    void setChatter(int periodMs);
    static QByteArray chatterLine() {
        return QByteArrayLiteral(
            "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    }

    // Bytes nobody asked for, sent at once, ahead of any answer still waiting for its delay.
    void sendUnsolicited(const QByteArray& bytes);
    // True when everything sent so far has been handed to the line.
    bool isSendQueueEmpty() const { return m_line.isIdle(); }

    // Every byte received so far, in order: commands and program data alike.
    QByteArray received() const { return m_received; }
    void clearReceived() { m_received.clear(); }
    bool isReceivingProgram() const { return m_writeState != WriteState::Idle; }
    // Milliseconds from the last "S" to the first byte after it; -1 while none has come.
    qint64 programDelayMs() const { return m_programDelayMs; }

signals:
    // One of the four command bytes; program data is not reported here.
    void commandReceived(quint8 command);
    void byteIgnored(quint8 byte);
    void replyQueued(quint8 command, int byteCount);
    void programStored(const QByteArray& program);
    // The first byte after "S" came this many milliseconds after it.
    void programBegun(qint64 msAfterCommand);
    void bytesReceived(int count);
    void lineDropped();
    void errorOccurred(const QString& message);

private:
    enum class WriteState { Idle, AwaitingFirstByte, Receiving };
    struct Piece {
        QByteArray bytes;
        int waitMs = 0;
    };

    void handleBytes(const QByteArray& bytes);
    void handleCommand(quint8 command);
    void answer(quint8 command, const QByteArray& reply);
    void pumpReplies();
    void finishProgram();
    void resetLineState();

    SimulatorLine m_line;
    QByteArray m_version = defaultVersion();
    QByteArray m_program;
    QByteArray m_received;
    bool m_silent = false;
    int m_replyDelayMs = 0;
    int m_chunkBytes = 0;
    int m_chunkGapMs = 0;
    int m_extraReplyBytes = 0;
    int m_dropLineAfter = -1;
    int m_corruptIndex = -1;
    int m_firstByteTimeoutMs = DefaultFirstByteTimeoutMs;
    int m_programGapMs = DefaultProgramGapMs;

    WriteState m_writeState = WriteState::Idle;
    QByteArray m_incoming;
    QTimer m_programTimer;
    QElapsedTimer m_sinceWriteCommand;
    qint64 m_programDelayMs = -1;
    QList<Piece> m_pieces;
    QTimer m_paceTimer;
    QTimer m_chatterTimer;
};
