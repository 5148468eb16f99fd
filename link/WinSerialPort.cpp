/*
 * Drives a serial port with overlapped Win32 calls and reports what happens as Qt signals. One
 * read and one write at most are under way at a time, marked by m_reading and by a non-empty
 * m_inFlight; when one ends, its event wakes a notifier, which leads to readDone or finishWrite
 * while the thread dispatches events. Arrived bytes gather in m_input until readAll takes them,
 * and bytes to send wait in m_pending until the write before them has ended. Line settings live in
 * m_dcb, which can be filled before open and is sent whole at each change.
 */
#include "link/WinSerialPort.h"

#include "storage/SystemCause.h"

#include <QWinEventNotifier>

#include <utility>

namespace {

// The queue sizes asked of the driver; a driver that keeps its own is no failure.
constexpr DWORD QueueBytes = 4096;

// A device that went away (an adapter pulled) answers every request with one of these.
bool deviceGone(DWORD error) {
    // This holds for a port that is already open: there, access denied means the device has gone,
    // while in open the same number means another program holds it. The callers turn a match into
    // ResourceError, on which TComPort closes the port.
    switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_BAD_COMMAND:
    case ERROR_DEVICE_REMOVED:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_GEN_FAILURE:
    case ERROR_INVALID_HANDLE:
    case ERROR_BROKEN_PIPE:
        return true;
    default:
        return false;
    }
}

// A port without modem-control lines (one that wine maps to a pseudo-terminal, some adapters)
// refuses to set them with one of these: there is nothing to set, and the line works all the same.
bool noModemLines(DWORD error) {
    return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION;
}

// Prepares an OVERLAPPED for its next request but keeps its event, since the notifier watches that
// very handle. It must not run while a request still uses the structure; m_reading and m_inFlight
// guard against that.
void resetOverlapped(OVERLAPPED& ov) {
    const HANDLE event = ov.hEvent;
    ov = OVERLAPPED{};
    ov.hEvent = event;
    ::ResetEvent(event);
}

} // namespace

WinSerialPort::WinSerialPort(QObject* parent) : WinSerialPort(QString(), parent) {}

WinSerialPort::WinSerialPort(const QString& name, QObject* parent) : QObject(parent), m_name(name) {
    m_dcb.DCBlength = sizeof(DCB);
    m_dcb.BaudRate = 9600;
    m_dcb.ByteSize = 8;
    m_dcb.Parity = NOPARITY;
    m_dcb.StopBits = ONESTOPBIT;
    m_dcb.fBinary = TRUE;
    m_dcb.fDtrControl = DTR_CONTROL_ENABLE;
    m_dcb.fRtsControl = RTS_CONTROL_DISABLE;
    // Output stopped by XOFF goes on at XON only; input is held with XOFF when the queue fills.
    m_dcb.fTXContinueOnXoff = TRUE;
    m_dcb.XonChar = 0x11;
    m_dcb.XoffChar = 0x13;
    // Both limits are 1024 bytes. With a queue of 4096 and software flow control, XOFF goes out
    // once fewer than 1024 bytes are free, so at more than 3072 held, and XON once the held bytes
    // fall below 1024.
    m_dcb.XonLim = QueueBytes / 4;
    m_dcb.XoffLim = QueueBytes / 4;
}

WinSerialPort::~WinSerialPort() {
    close();
}

// Records the error, signals it and returns false, so that callers can end with it in one
// statement. The thread's last error is set after the signal because slots may make system calls
// that overwrite it, and TComPort reads it once the call has returned.
bool WinSerialPort::fail(SerialPortError error, DWORD systemError) {
    m_error = error;
    m_systemError = systemError;
    emit errorOccurred(error);
    ::SetLastError(systemError);
    return false;
}

bool WinSerialPort::open(QIODevice::OpenMode mode) {
    Q_UNUSED(mode);
    if (isOpen())
        return fail(OpenError, ERROR_BUSY);
    // COM10 becomes \\.\COM10: without the device prefix, Windows opens only COM1 to COM9 by their
    // bare names. A name that already starts with two backslashes is used as it is.
    const QString path =
        m_name.startsWith(QStringLiteral("\\\\")) ? m_name : QStringLiteral("\\\\.\\") + m_name;
    // The share mode of 0 makes the open exclusive, and the overlapped flag lets reads and writes
    // run while the thread goes on.
    const HANDLE handle =
        ::CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ | GENERIC_WRITE,
                      0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return fail(DeviceNotFoundError, error);
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return fail(PermissionError, error);
        default:
            return fail(OpenError, error);
        }
    }
    // Something that is no serial port has no line state.
    DCB current{};
    current.DCBlength = sizeof(DCB);
    COMMTIMEOUTS timeouts{};
    // Only the success of this call counts. The state it reads is dropped, and m_dcb replaces it
    // below.
    if (!::GetCommState(handle, &current)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(handle);
        return fail(OpenError, error);
    }
    ::SetupComm(handle, QueueBytes, QueueBytes);
    // No time limits: a read ends when its count has come, a write when all has gone. Reads ask
    // for one byte, then take what waits; the write's own limit is the caller's.
    if (!::SetCommState(handle, &m_dcb) || !::SetCommTimeouts(handle, &timeouts)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(handle);
        return fail(OpenError, error);
    }
    ::PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
    m_handle = handle;
    // Both events are manual-reset: they stay signalled until the code resets them, so a wait on
    // one does not use up the completion that is collected afterwards.
    m_readOv.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_writeOv.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_readNotifier = new QWinEventNotifier(m_readOv.hEvent, this);
    connect(m_readNotifier, &QWinEventNotifier::activated, this, &WinSerialPort::readDone);
    m_writeNotifier = new QWinEventNotifier(m_writeOv.hEvent, this);
    connect(m_writeNotifier, &QWinEventNotifier::activated, this, [this] { finishWrite(false); });
    m_input.clear();
    m_error = NoError;
    // The first read starts last, when its event and notifier exist to report its end. If it
    // fails, a slot on errorOccurred may already have closed the port, so the result is asked
    // afresh.
    startRead();
    return isOpen();
}

void WinSerialPort::cancelAll() {
    ::CancelIoEx(m_handle, nullptr);
    DWORD count = 0;
    // Cancelling only asks. The waits make sure the system has finished with m_readBuffer,
    // m_inFlight and both OVERLAPPED structures before they are reused or the handle is closed.
    if (m_reading)
        ::GetOverlappedResult(m_handle, &m_readOv, &count, TRUE);
    if (!m_inFlight.isEmpty())
        ::GetOverlappedResult(m_handle, &m_writeOv, &count, TRUE);
    m_reading = false;
    m_inFlight.clear();
}

void WinSerialPort::close() {
    if (!isOpen())
        return;
    cancelAll();
    ::CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
    // Close may run inside a notifier's own signal: each goes once that has returned.
    for (QWinEventNotifier* notifier : {m_readNotifier, m_writeNotifier}) {
        // A notifier must stop watching before its event handle is closed further down.
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    m_readNotifier = nullptr;
    m_writeNotifier = nullptr;
    ::CloseHandle(m_readOv.hEvent);
    ::CloseHandle(m_writeOv.hEvent);
    m_readOv = OVERLAPPED{};
    m_writeOv = OVERLAPPED{};
    // Unsent bytes are dropped, but m_input is kept: readAll still returns what had arrived until
    // the next open clears it.
    m_pending.clear();
}

bool WinSerialPort::applyState() {
    // On a closed port a setting is only stored in m_dcb and counts as accepted; open sends it to
    // the driver.
    if (!isOpen() || ::SetCommState(m_handle, &m_dcb))
        return true;
    const DWORD error = ::GetLastError();
    return fail(error == ERROR_INVALID_PARAMETER ? UnsupportedOperationError : UnknownError, error);
}

bool WinSerialPort::setBaudRate(qint32 rate) {
    // Refused before m_dcb is touched, as a negative rate would turn into a huge unsigned one.
    if (rate <= 0)
        return fail(UnsupportedOperationError, ERROR_INVALID_PARAMETER);
    m_dcb.BaudRate = DWORD(rate);
    return applyState();
}

bool WinSerialPort::setDataBits(DataBits bits) {
    m_dcb.ByteSize = BYTE(bits);
    return applyState();
}

bool WinSerialPort::setParity(Parity parity) {
    switch (parity) {
    case NoParity:
        m_dcb.Parity = NOPARITY;
        break;
    case EvenParity:
        m_dcb.Parity = EVENPARITY;
        break;
    case OddParity:
        m_dcb.Parity = ODDPARITY;
        break;
    case SpaceParity:
        m_dcb.Parity = SPACEPARITY;
        break;
    case MarkParity:
        m_dcb.Parity = MARKPARITY;
        break;
    }
    m_dcb.fParity = parity == NoParity ? FALSE : TRUE;
    return applyState();
}

bool WinSerialPort::setStopBits(StopBits bits) {
    switch (bits) {
    case OneStop:
        m_dcb.StopBits = ONESTOPBIT;
        break;
    case OneAndHalfStop:
        m_dcb.StopBits = ONE5STOPBITS;
        break;
    case TwoStop:
        m_dcb.StopBits = TWOSTOPBITS;
        break;
    }
    return applyState();
}

bool WinSerialPort::setFlowControl(FlowControl flow) {
    m_dcb.fOutxCtsFlow = flow == HardwareControl ? TRUE : FALSE;
    m_dcb.fOutX = flow == SoftwareControl ? TRUE : FALSE;
    m_dcb.fInX = flow == SoftwareControl ? TRUE : FALSE;
    // With the handshake the driver moves RTS itself. Leaving that mode switches RTS off, while a
    // level chosen through setRequestToSend survives a change between the other modes.
    if (flow == HardwareControl)
        m_dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
    else if (m_dcb.fRtsControl == RTS_CONTROL_HANDSHAKE)
        m_dcb.fRtsControl = RTS_CONTROL_DISABLE;
    return applyState();
}

bool WinSerialPort::escape(DWORD function) {
    if (!isOpen())
        return fail(NotOpenError, ERROR_INVALID_HANDLE);
    if (::EscapeCommFunction(m_handle, function))
        return true;
    const DWORD error = ::GetLastError();
    // TComPort::setModemLine takes UnsupportedOperationError as success, so a port without these
    // lines can still be opened and used.
    return fail(noModemLines(error) ? UnsupportedOperationError : UnknownError, error);
}

bool WinSerialPort::setDataTerminalReady(bool on) {
    // The line state keeps the level too, so that a later change of the line settings keeps it.
    m_dcb.fDtrControl = on ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    return escape(on ? SETDTR : CLRDTR);
}

bool WinSerialPort::setRequestToSend(bool on) {
    // Under the handshake RTS belongs to the driver. Storing a level here would end the handshake
    // at the next applyState.
    if (m_dcb.fRtsControl == RTS_CONTROL_HANDSHAKE)
        return fail(UnsupportedOperationError, ERROR_INVALID_PARAMETER);
    m_dcb.fRtsControl = on ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
    return escape(on ? SETRTS : CLRRTS);
}

bool WinSerialPort::clear(Directions directions) {
    if (!isOpen())
        return fail(NotOpenError, ERROR_INVALID_HANDLE);
    DWORD flags = 0;
    if (directions & Input) {
        flags |= PURGE_RXCLEAR;
        m_input.clear();
    }
    if (directions & Output) {
        flags |= PURGE_TXABORT | PURGE_TXCLEAR;
        m_pending.clear();
    }
    const bool purged = ::PurgeComm(m_handle, flags);
    // The number is kept now because the cancel and the wait below can overwrite the thread's last
    // error.
    const DWORD error = purged ? 0 : ::GetLastError();
    if ((directions & Output) && !m_inFlight.isEmpty()) {
        // The write under way ends now; its bytes stay valid until the system has let go of them.
        ::CancelIoEx(m_handle, &m_writeOv);
        DWORD count = 0;
        ::GetOverlappedResult(m_handle, &m_writeOv, &count, TRUE);
        m_inFlight.clear();
        ::ResetEvent(m_writeOv.hEvent);
    }
    return purged || fail(UnknownError, error);
}

void WinSerialPort::startRead() {
    // Does nothing while a read is under way, so m_readOv and m_readBuffer never serve two
    // requests.
    while (isOpen() && !m_reading) {
        resetOverlapped(m_readOv);
        // One byte: the read ends as soon as anything arrives; the rest is taken in readDone.
        if (::ReadFile(m_handle, m_readBuffer, 1, nullptr, &m_readOv) ||
            ::GetLastError() == ERROR_IO_PENDING) {
            // A read that completes at once signals the event as well, so readDone collects it in
            // the same way as a pending one.
            m_reading = true;
            return;
        }
        const DWORD error = ::GetLastError();
        if (error == ERROR_OPERATION_ABORTED)
            continue; // input was purged: ask again
        fail(deviceGone(error) ? ResourceError : ReadError, error);
        return;
    }
}

void WinSerialPort::readDone() {
    // An activation can arrive after the read was cancelled or collected; there is then no result
    // to fetch.
    if (!isOpen() || !m_reading)
        return;
    DWORD count = 0;
    if (!::GetOverlappedResult(m_handle, &m_readOv, &count, FALSE)) {
        const DWORD error = ::GetLastError();
        // The read is still running and m_reading stays set, so its real end brings the next call.
        if (error == ERROR_IO_INCOMPLETE)
            return;
        m_reading = false;
        if (error == ERROR_OPERATION_ABORTED) {
            startRead();
            return;
        }
        fail(deviceGone(error) ? ResourceError : ReadError, error);
        return;
    }
    m_reading = false;
    QByteArray arrived(m_readBuffer, qsizetype(count));
    // Whatever else has arrived meanwhile is taken at once: it is waiting, so the read ends
    // without waiting.
    DWORD errors = 0;
    COMSTAT status{};
    // If ten bytes arrive together, the first read brings one and cbInQue says nine; they are read
    // here, in several rounds if m_readBuffer is smaller, and a single readyRead covers all ten.
    while (count > 0 && ::ClearCommError(m_handle, &errors, &status) && status.cbInQue > 0) {
        const DWORD want = qMin<DWORD>(status.cbInQue, sizeof(m_readBuffer));
        resetOverlapped(m_readOv);
        DWORD got = 0;
        // A failure here is not reported: the bytes gathered so far are kept, and startRead below
        // meets an error that lasts.
        if ((!::ReadFile(m_handle, m_readBuffer, want, nullptr, &m_readOv) &&
             ::GetLastError() != ERROR_IO_PENDING) ||
            !::GetOverlappedResult(m_handle, &m_readOv, &got, TRUE) || got == 0)
            break;
        arrived.append(m_readBuffer, qsizetype(got));
    }
    startRead();
    if (arrived.isEmpty())
        return;
    m_input.append(arrived);
    // The signal comes last, when the next read has been started and m_input is filled, because a
    // slot may call readAll or close.
    emit readyRead();
}

QByteArray WinSerialPort::readAll() {
    return std::exchange(m_input, QByteArray());
}

qint64 WinSerialPort::write(const QByteArray& bytes) {
    if (!isOpen()) {
        fail(NotOpenError, ERROR_INVALID_HANDLE);
        return -1;
    }
    // The new bytes never join m_inFlight, whose memory the system is still reading; appending
    // there could move it. If a write is under way they wait here, and finishWrite sends them on.
    m_pending.append(bytes);
    if (!startWrite())
        return -1;
    return bytes.size();
}

bool WinSerialPort::startWrite() {
    if (!isOpen() || !m_inFlight.isEmpty() || m_pending.isEmpty())
        return true;
    m_inFlight = std::exchange(m_pending, QByteArray());
    resetOverlapped(m_writeOv);
    if (::WriteFile(m_handle, m_inFlight.constData(), DWORD(m_inFlight.size()), nullptr,
                    &m_writeOv) ||
        ::GetLastError() == ERROR_IO_PENDING)
        return true;
    const DWORD error = ::GetLastError();
    // The bytes of a write that could not start are dropped, not kept for another try.
    m_inFlight.clear();
    return fail(deviceGone(error) ? ResourceError : WriteError, error);
}

bool WinSerialPort::finishWrite(bool wait) {
    // The notifier can fire late, after a waiting call has already collected the same write.
    if (!isOpen() || m_inFlight.isEmpty())
        return true;
    DWORD count = 0;
    if (!::GetOverlappedResult(m_handle, &m_writeOv, &count, wait ? TRUE : FALSE)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_IO_INCOMPLETE)
            return true;
        m_inFlight.clear();
        ::ResetEvent(m_writeOv.hEvent);
        if (error == ERROR_OPERATION_ABORTED)
            return true; // the output was cleared on purpose
        return fail(deviceGone(error) ? ResourceError : WriteError, error);
    }
    ::ResetEvent(m_writeOv.hEvent);
    // What the line did not take goes first in the next write.
    m_pending.prepend(m_inFlight.mid(qsizetype(count)));
    m_inFlight.clear();
    const bool started = startWrite();
    if (count > 0)
        emit bytesWritten(qint64(count));
    return started;
}

bool WinSerialPort::waitForBytesWritten(int msecs) {
    // Having nothing to send gives false without recording an error.
    if (!isOpen() || bytesToWrite() == 0)
        return false;
    if (m_inFlight.isEmpty() && !startWrite())
        return false;
    const DWORD waited =
        ::WaitForSingleObject(m_writeOv.hEvent, msecs < 0 ? INFINITE : DWORD(msecs));
    // The write stays under way after a timeout; a caller that gives up must clear the output, as
    // TComPort::WriteStr does.
    if (waited == WAIT_TIMEOUT)
        return fail(TimeoutError, WAIT_TIMEOUT);
    if (waited != WAIT_OBJECT_0)
        return fail(WriteError, ::GetLastError());
    // Collects one write only. Bytes queued behind it have just been started, so a caller that
    // wants all of them sent repeats the call until bytesToWrite is 0.
    return finishWrite(true);
}

QString WinSerialPort::errorString() const {
    // m_error is asked first: open resets it but leaves the number of an earlier failure in
    // m_systemError.
    if (m_error == NoError)
        return QStringLiteral("No error");
    if (m_systemError != 0)
        return SystemReason(int(m_systemError));
    return QStringLiteral("Unknown error");
}
