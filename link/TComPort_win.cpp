#include "TComPort.h"

#include <cerrno>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

bool TComPort::linesTake(TStopBits bits) {
    Q_UNUSED(bits);
    return true;
}

// The system's error number as the failing call left it; Qt keeps it but has no accessor for it.
int TComPort::lastSystemError(int fallback) {
    if (const DWORD error = ::GetLastError())
        return int(error);
    return errno ? errno : fallback;
}

void TComPort::clearSystemError() {
    ::SetLastError(0);
    errno = 0;
}

int TComPort::lineError(QSerialPort* serial) {
    Q_UNUSED(serial);
    return lastSystemError(EIO);
}

int TComPort::openError(const QSerialPort& serial) {
    Q_UNUSED(serial);
    const int seen = lastSystemError(0);
    return seen ? seen : EIO;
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
    // A device without modem-control lines says so: there is nothing to set, and the line works
    // all the same.
    const bool ok = line == ModemLine::DTR ? m_serial->setDataTerminalReady(on)
                                           : m_serial->setRequestToSend(on);
    return ok || m_serial->error() == QSerialPort::UnsupportedOperationError;
}

qint64 TComPort::outputQueued(QSerialPort* serial) {
    COMSTAT status{};
    DWORD errors = 0;
    if (!::ClearCommError(serial->handle(), &errors, &status))
        return 0;
    return qint64(status.cbOutQue);
}
