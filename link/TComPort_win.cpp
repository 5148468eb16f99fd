#include "link/TComPort.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// A driver that cannot do one and a half stop bits refuses them when the line is set.
bool TComPort::linesTake(TStopBits bits) {
    Q_UNUSED(bits);
    return true;
}

// The system's error number as the failing call left it: the port layer leaves its number as the
// thread's last error. errno is no Windows number, so it is never taken here.
int TComPort::lastSystemError(int fallback) {
    if (const DWORD error = ::GetLastError())
        return int(error);
    return fallback;
}

void TComPort::clearSystemError() {
    ::SetLastError(ERROR_SUCCESS);
}

int TComPort::timedOutError() {
    return ERROR_SEM_TIMEOUT;
}

int TComPort::inputOutputError() {
    return ERROR_GEN_FAILURE;
}

int TComPort::refusedError() {
    return ERROR_INVALID_PARAMETER;
}

// Why an open line failed: the number the port's failing call left.
int TComPort::lineError(SerialPort* serial) {
    const int error = serial->systemError();
    return error ? error : inputOutputError();
}

// Why an open failed: CreateFile's number (a port of that name is missing: 2; another program
// holds it: 5).
int TComPort::openError(const SerialPort& serial) {
    const int error = serial.systemError();
    return error ? error : inputOutputError();
}

void TComPort::RestartOutput() {
    if (!Connected())
        return;
    ::EscapeCommFunction(m_serial->handle(), SETXON);
}

bool TComPort::restrictXonXoff() {
    // Windows resumes output that XOFF stopped at XON only: there is nothing to restrict.
    return true;
}

bool TComPort::setModemLine(ModemLine line, bool on) {
    // A port without modem-control lines says so: there is nothing to set, and the line works all
    // the same.
    const bool ok = line == ModemLine::DTR ? m_serial->setDataTerminalReady(on)
                                           : m_serial->setRequestToSend(on);
    return ok || m_serial->error() == SerialPort::UnsupportedOperationError;
}

qint64 TComPort::outputQueued(SerialPort* serial) {
    // A write under way is ours until the system reports it done; then the driver's queue counts.
    serial->flush();
    COMSTAT status{};
    DWORD errors = 0;
    const qint64 driver =
        ::ClearCommError(serial->handle(), &errors, &status) ? status.cbOutQue : 0;
    return serial->bytesToWrite() + driver;
}
