#pragma once

#include <QByteArray>
#include <QFlags>
#include <QIODevice>
#include <QObject>
#include <QString>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

class QWinEventNotifier;

// A serial port of Windows over the system's serial calls, with the members of Qt's serial port
// that the link code uses, so that the same code drives either. Everything runs on the thread
// that owns it: a read is always pending on the port and reported by readyRead when that thread
// dispatches events; writes leave in the background and are reported by bytesWritten, or are
// waited for with waitForBytesWritten.
class WinSerialPort : public QObject {
    Q_OBJECT
public:
    enum DataBits { Data5 = 5, Data6 = 6, Data7 = 7, Data8 = 8 };
    enum Parity { NoParity, EvenParity, OddParity, SpaceParity, MarkParity };
    enum StopBits { OneStop, OneAndHalfStop, TwoStop };
    enum FlowControl { NoFlowControl, HardwareControl, SoftwareControl };
    enum Direction { Input = 1, Output = 2, AllDirections = Input | Output };
    Q_DECLARE_FLAGS(Directions, Direction)
    enum SerialPortError {
        NoError,
        DeviceNotFoundError,
        PermissionError,
        OpenError,
        WriteError,
        ReadError,
        ResourceError,
        UnsupportedOperationError,
        UnknownError,
        TimeoutError,
        NotOpenError,
    };

    explicit WinSerialPort(QObject* parent = nullptr);
    explicit WinSerialPort(const QString& name, QObject* parent = nullptr);
    ~WinSerialPort() override;

    // "COM3", or a device path such as "\\.\COM3".
    void setPortName(const QString& name) { m_name = name; }
    QString portName() const { return m_name; }

    // Opens the port for reading and writing, alone, at 9600 baud, 8 data bits, no parity, one
    // stop bit, without flow control.
    bool open(QIODevice::OpenMode mode);
    bool isOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    void close();
    HANDLE handle() const { return m_handle; }

    bool setBaudRate(qint32 rate);
    bool setDataBits(DataBits bits);
    bool setParity(Parity parity);
    bool setStopBits(StopBits bits);
    bool setFlowControl(FlowControl flow);
    // A port without the line reports UnsupportedOperationError.
    bool setDataTerminalReady(bool on);
    bool setRequestToSend(bool on);

    // Throws away what was received and not yet read, or what is not yet sent.
    bool clear(Directions directions = AllDirections);
    QByteArray readAll();
    qint64 write(const QByteArray& bytes);
    qint64 write(const char* data, qint64 size) { return write(QByteArray(data, qsizetype(size))); }
    qint64 bytesToWrite() const { return m_inFlight.size() + m_pending.size(); }
    // Takes a write the system has finished and hands what waits to it, without waiting.
    bool flush() { return finishWrite(false) && startWrite(); }
    // Waits up to msecs for the write under way to end; false on a failure (its error set) or
    // when the time ran out (TimeoutError), or when nothing is being written.
    bool waitForBytesWritten(int msecs);

    SerialPortError error() const { return m_error; }
    // The system's number for the last failure, 0 for none.
    int systemError() const { return int(m_systemError); }
    void clearError() { m_error = NoError; }
    QString errorString() const;

signals:
    void readyRead();
    void bytesWritten(qint64 count);
    void errorOccurred(WinSerialPort::SerialPortError error);

private:
    // Sets the error; the system's number stays the thread's last error for the caller.
    bool fail(SerialPortError error, DWORD systemError);
    bool applyState();
    bool escape(DWORD function);
    void startRead();
    void readDone();
    bool startWrite();
    // Takes the end of the write under way; with wait, waits for it.
    bool finishWrite(bool wait);
    void cancelAll();

    QString m_name;
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    DCB m_dcb{};
    OVERLAPPED m_readOv{};
    OVERLAPPED m_writeOv{};
    QWinEventNotifier* m_readNotifier = nullptr;
    QWinEventNotifier* m_writeNotifier = nullptr;
    char m_readBuffer[4096]{};
    bool m_reading = false;
    QByteArray m_input;
    // The bytes of the write under way stay untouched until the system is done with them.
    QByteArray m_inFlight;
    QByteArray m_pending;
    SerialPortError m_error = NoError;
    DWORD m_systemError = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(WinSerialPort::Directions)
