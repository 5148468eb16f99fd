#include "link/TComPort.h"

#include <cerrno>
#include <sys/ioctl.h>
#include <termios.h>

// A Unix line has one or two stop bits only; asked for one and a half, the serial layer would run
// one without a word.
bool TComPort::linesTake(TStopBits bits) {
    if (bits == sbOne5StopBits) {
        errno = EINVAL;
        return false;
    }
    return true;
}

// The system's error number as the failing call left it; Qt keeps it but has no accessor for it.
int TComPort::lastSystemError(int fallback) {
    return errno ? errno : fallback;
}

void TComPort::clearSystemError() {
    errno = 0;
}

int TComPort::timedOutError() {
    return ETIMEDOUT;
}

int TComPort::inputOutputError() {
    return EIO;
}

int TComPort::refusedError() {
    return EINVAL;
}

// Why an open line failed. A device that hung up (an adapter pulled, the other end of a
// pseudo-terminal closed) reads as an end of file, which leaves no error number of its own behind:
// the number still set then belongs to an earlier call. The device itself says it: every request
// to a hung-up line fails, with EIO.
int TComPort::lineError(QSerialPort* serial) {
    const int seen = errno;
    termios tio{};
    errno = 0;
    if (::tcgetattr(int(serial->handle()), &tio) != 0)
        return errno ? errno : EIO;
    return seen ? seen : EIO;
}

// Why an open failed: the number the failing call left, where it is one of the kind the serial
// layer reports. A lock file that another program holds leaves none of its own (what is still
// set belongs to the lock's checks): the port is in use, EBUSY.
int TComPort::openError(const QSerialPort& serial) {
    const int seen = lastSystemError(0);
    switch (serial.error()) {
    case QSerialPort::DeviceNotFoundError:
        return seen == ENOENT || seen == ENODEV || seen == ENXIO || seen == ENOTDIR ? seen : ENOENT;
    case QSerialPort::PermissionError:
        // The lock file could not be written: no room, no file may grow, a read-only folder.
        if (seen == EFBIG || seen == ENOSPC || seen == EDQUOT || seen == EROFS)
            return seen;
        return seen == EACCES || seen == EPERM || seen == EBUSY || seen == EEXIST ? seen : EBUSY;
    default:
        break;
    }
    return seen ? seen : EIO;
}

void TComPort::RestartOutput() {
    if (!Connected())
        return;
    // Linux takes TCOON back only from a TCOOFF of our own; the pair lifts the peer's stop too.
    const int fd = int(m_serial->handle());
    ::tcflow(fd, TCOOFF);
    ::tcflow(fd, TCOON);
}

bool TComPort::restrictXonXoff() {
    // Output stopped by XOFF is to go on at XON only, not at any byte the peer sends.
    termios tio{};
    const int fd = int(m_serial->handle());
    if (::tcgetattr(fd, &tio) != 0)
        return false;
    if (!(tio.c_iflag & IXANY))
        return true;
    tio.c_iflag &= ~tcflag_t(IXANY);
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

bool TComPort::setModemLine(ModemLine line, bool on) {
    // A device without modem-control lines (a pseudo-terminal, some adapters) says so with
    // ENOTTY or EINVAL: there is nothing to set, and the line works all the same.
    int bits = line == ModemLine::DTR ? TIOCM_DTR : TIOCM_RTS;
    if (::ioctl(int(m_serial->handle()), on ? TIOCMBIS : TIOCMBIC, &bits) == 0)
        return true;
    return errno == ENOTTY || errno == EINVAL;
}

qint64 TComPort::outputQueued(QSerialPort* serial) {
    int queued = 0;
    if (::ioctl(int(serial->handle()), TIOCOUTQ, &queued) != 0)
        return 0;
    return queued;
}
