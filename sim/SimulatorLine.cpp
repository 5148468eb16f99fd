/*
 * Moves raw bytes between the event loop and either a pseudo-terminal master or a serial port, one
 * of them at a time. Input arrives through a notifier or readyRead, is echoed if that is switched
 * on, and leaves as dataReceived. Output collects in m_out and goes out through flushOutput and
 * writeSome, at once or when the line has room again. A lost line ends in fail, a reached hang-up
 * count in startHangUp and its timer; both ways close the line before they emit. Each open begins
 * with close, which resets the queue and the hang-up count but keeps the echo, read-delay and
 * descriptor settings.
 */
#include "sim/SimulatorLine.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#endif

namespace {

// The hang-up wait is counted in these steps: 500 ms at 5 ms each is at most 100 checks.
constexpr int LingerPollMs = 5;
// The size of one read call, not a limit on a burst: readPty repeats the call until nothing is
// left.
constexpr qint64 ReadBlock = 4096;

void setError(QString* error, const QString& message) {
    if (error)
        *error = message;
}

#ifdef Q_OS_UNIX
// Reads errno, so it must run straight after the failing call. Both arguments are filled in one
// pass, giving for example "reading: Input/output error".
QString systemError(const char* what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(strerror(errno)));
}
#endif

} // namespace

// The linger timer repeats until finishHangUp closes the line. The read-late timer fires once for
// each batch; its read may lose the line or find the client gone, so the notifier is switched on
// again only if it still exists and a client may be there.
SimulatorLine::SimulatorLine(QObject* parent) : QObject(parent) {
    m_lingerTimer.setInterval(LingerPollMs);
    connect(&m_lingerTimer, &QTimer::timeout, this, &SimulatorLine::checkHangUpLinger);
    m_readLateTimer.setSingleShot(true);
    m_readLateTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_readLateTimer, &QTimer::timeout, this, [this] {
        readPty();
        if (m_readNotifier && !m_clientGone)
            m_readNotifier->setEnabled(true);
    });
}

SimulatorLine::~SimulatorLine() {
    close();
}

// Each failure closes the descriptors made so far. The members are set only after the last step
// that can fail, so a false return leaves the object closed.
bool SimulatorLine::openPty(QString* error) {
    close();
#ifdef Q_OS_UNIX
    // O_NOCTTY keeps the terminal from becoming this process's controlling terminal.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) {
        setError(error, systemError("posix_openpt"));
        return false;
    }
    char name[128] = {};
    if (grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, name, sizeof name) != 0) {
        // The message is built before the descriptor is closed, as ::close may change errno.
        setError(error, systemError("pseudo-terminal setup"));
        ::close(master);
        return false;
    }
    // One slave descriptor of our own keeps the pseudo-terminal alive while the commander closes
    // and re-opens its port; it is never read.
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    if (slave < 0 || tcgetattr(slave, &raw) != 0) {
        setError(error, systemError("opening the pseudo-terminal slave"));
        if (slave >= 0)
            ::close(slave);
        ::close(master);
        return false;
    }
    // Every byte value must pass unchanged: no echo, no line editing, no XON/XOFF, no CR/LF
    // mapping.
    cfmakeraw(&raw);
    // A blocking read on the slave returns as soon as one byte is there, with no timer.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Without O_NONBLOCK on the master, the read loop in readPty would block once the input is
    // empty, and a full terminal would stall the event loop on a write.
    if (tcsetattr(slave, TCSANOW, &raw) != 0 ||
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK) != 0 ||
        fcntl(master, F_SETFD, FD_CLOEXEC) != 0) {
        setError(error, systemError("configuring the pseudo-terminal"));
        ::close(slave);
        ::close(master);
        return false;
    }
    m_master = master;
    m_keptSlave = slave;
    m_deviceName = QString::fromLocal8Bit(name);
    m_clientGone = false;
    watchClientCloses(name);
    if (!m_holdsDevice) {
        // The raw settings stay with the pseudo-terminal for the next client.
        ::close(slave);
        m_keptSlave = -1;
    }
    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &SimulatorLine::readWhenDue);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    // An idle line is nearly always writable, so this notifier would wake the loop without end.
    // flushOutput enables it only while bytes are waiting.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, [this] { flushOutput(true); });
    return true;
#else
    setError(error, QStringLiteral("pseudo-terminals are not available on this system"));
    return false;
#endif
}

// The port stays in a local pointer until every setting has been accepted, so a failed set-up
// deletes it and leaves the object closed.
bool SimulatorLine::openPort(const QString& device, qint32 baud, QString* error) {
    close();
    auto* port = new SerialPort(device, this);
    if (!port->open(QIODevice::ReadWrite)) {
        setError(error, QStringLiteral("cannot open %1: %2").arg(device, port->errorString()));
        delete port;
        return false;
    }
    if (!port->setBaudRate(baud) || !port->setDataBits(SerialPort::Data8) ||
        !port->setParity(SerialPort::NoParity) || !port->setStopBits(SerialPort::OneStop) ||
        !port->setFlowControl(SerialPort::NoFlowControl)) {
        setError(error, QStringLiteral("cannot set up %1: %2").arg(device, port->errorString()));
        delete port;
        return false;
    }
    m_serial = port;
    m_deviceName = device;
    // Connected only after the set-up, so errors during it are reported by the return value and
    // not by failed(). Later, just the three codes tested below end the line.
    connect(port, &SerialPort::readyRead, this, &SimulatorLine::readPort);
    connect(port, &SerialPort::bytesWritten, this, [this] { flushOutput(true); });
    connect(port, &SerialPort::errorOccurred, this, [this](SerialPort::SerialPortError code) {
        if (code == SerialPort::ResourceError || code == SerialPort::ReadError ||
            code == SerialPort::WriteError)
            fail(m_serial->errorString());
    });
    return true;
}

// Can be called in any state, closed included, and emits nothing; fail and finishHangUp emit after
// it.
void SimulatorLine::close() {
    m_lingerTimer.stop();
    m_readLateTimer.stop();
    m_hangingUp = false;
    m_hangUpAfter = -1;
    m_out.clear();
    m_outPos = 0;
    // The notifiers go before the descriptors they watch are closed.
    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    delete m_closeNotifier;
    m_closeNotifier = nullptr;
#ifdef Q_OS_UNIX
    if (m_closeWatch >= 0)
        ::close(m_closeWatch);
    m_closeWatch = -1;
    if (m_master >= 0)
        ::close(m_master);
    if (m_keptSlave >= 0)
        ::close(m_keptSlave);
#endif
    m_master = -1;
    m_keptSlave = -1;
    if (m_serial) {
        // Disconnected first, so closing the port cannot call back into this object. deleteLater
        // is needed because close may be running inside one of the port's own signals.
        m_serial->disconnect(this);
        m_serial->close();
        m_serial->deleteLater();
        m_serial = nullptr;
    }
    m_deviceName.clear();
}

// Stays true while a hang-up lingers; m_hangingUp is what stops output then.
bool SimulatorLine::isOpen() const {
    return m_master >= 0 || m_serial;
}

QString SimulatorLine::deviceName() const {
    return m_deviceName;
}

// Bytes offered while the line is closed or hanging up are dropped without a report.
void SimulatorLine::send(const QByteArray& bytes) {
    if (!isOpen() || m_hangingUp || bytes.isEmpty())
        return;
    // Drop what has gone out so the queue does not grow without bound on long bursts.
    if (m_outPos > 0 && m_outPos >= m_out.size() / 2) {
        // Waiting until half has gone keeps the copying small: with 1000 bytes queued and 600
        // sent, 400 move to the front; with 400 sent, nothing moves yet.
        m_out.remove(0, m_outPos);
        m_outPos = 0;
    }
    m_out.append(bytes);
    flushOutput(false);
}

// A serial port has a write buffer of its own, which must be empty too. On a pseudo-terminal, idle
// means that the kernel has the bytes, not that the client has read them.
bool SimulatorLine::isIdle() const {
    return pendingBytes() == 0 && (!m_serial || m_serial->bytesToWrite() == 0);
}

// Counting starts at this call, and bytes already queued count once they go out. close() removes
// the limit, so it has to be set again after an open.
void SimulatorLine::setHangUpAfter(qint64 bytes) {
    m_hangUpAfter = bytes;
    m_sentSinceHangUpSet = 0;
    if (m_hangUpAfter == 0 && pendingBytes() > 0)
        startHangUp();
}

// Empties the master and hands everything over in one receive call, so a burst normally arrives as
// one dataReceived.
void SimulatorLine::readPty() {
#ifdef Q_OS_UNIX
    QByteArray bytes;
    char buffer[ReadBlock];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // On Linux the master reports EIO when no slave is open. While we hold a slave, a client's
        // close cannot cause it.
        if (n < 0 && errno == EIO && m_keptSlave < 0) {
            // What the client wrote before its close has been read: the line waits.
            noClient();
            break;
        }
        // Cannot happen while our own slave descriptor is open; treat it as a lost line.
        fail(n == 0 ? QStringLiteral("pseudo-terminal closed") : systemError("reading"));
        break;
    }
    receive(bytes);
#endif
}

// The notifier would fire on every pass of the loop while input stays unread, so it is off during
// the delay. With a delay of 300 ms, bytes arriving at 0 and 100 ms are both read at 300.
void SimulatorLine::readWhenDue() {
    if (m_readDelayMs <= 0) {
        readPty();
        return;
    }
    // What arrives meanwhile is read with it.
    m_readNotifier->setEnabled(false);
    if (!m_readLateTimer.isActive())
        m_readLateTimer.start(m_readDelayMs);
}

// A master without a slave keeps reporting itself readable, so the notifier must stay off until
// releaseExclusiveUse sees the next open.
void SimulatorLine::noClient() {
    m_clientGone = true;
    if (m_readNotifier)
        m_readNotifier->setEnabled(false);
    // Nobody reads what is still to go out.
    m_out.clear();
    m_outPos = 0;
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
}

// A watch that cannot be set up does not fail the open. The event mask depends on m_holdsDevice,
// which therefore has to be set before openPty.
void SimulatorLine::watchClientCloses(const char* slavePath) {
#ifdef Q_OS_LINUX
    m_closeWatch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_closeWatch < 0)
        return;
    // Without a descriptor of our own, an open brings a client to read from again.
    const uint32_t events = IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | (m_holdsDevice ? 0 : IN_OPEN);
    if (inotify_add_watch(m_closeWatch, slavePath, events) < 0) {
        ::close(m_closeWatch);
        m_closeWatch = -1;
        return;
    }
    m_closeNotifier = new QSocketNotifier(m_closeWatch, QSocketNotifier::Read, this);
    connect(m_closeNotifier, &QSocketNotifier::activated, this,
            &SimulatorLine::releaseExclusiveUse);
#else
    Q_UNUSED(slavePath);
#endif
}

void SimulatorLine::releaseExclusiveUse() {
#ifdef Q_OS_LINUX
    // The contents of the events do not matter, as the state is checked afresh below; left unread,
    // they would keep the notifier firing.
    char events[4096];
    while (::read(m_closeWatch, events, sizeof events) > 0) {
    }
    // A client takes the line for itself and gives it back as it closes. One that ended without
    // closing (killed) leaves it taken: as our own descriptor keeps the pseudo-terminal alive,
    // every later open would fail with EBUSY. Whoever held it has closed it by now.
    int exclusive = 0;
    if (m_keptSlave >= 0 && ioctl(m_keptSlave, TIOCGEXCL, &exclusive) == 0 && exclusive)
        ioctl(m_keptSlave, TIOCNXCL);
    // A close event can lead here too. Then the next read meets EIO again and noClient puts the
    // line back to waiting.
    if (m_keptSlave < 0 && m_clientGone) {
        m_clientGone = false;
        if (m_readNotifier && !m_readLateTimer.isActive())
            m_readNotifier->setEnabled(true);
    }
#endif
}

// The read delay applies to the pseudo-terminal only; serial input is passed on at once.
void SimulatorLine::readPort() {
    receive(m_serial->readAll());
}

void SimulatorLine::receive(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return;
    // The echo goes out before anything the calculator answers.
    if (m_echo)
        send(bytes);
    emit dataReceived(bytes);
}

// Sends until the queue is empty, the line is full or the hang-up count is reached. With a count
// of 10, 4 bytes gone and 20 pending, size becomes 6; after those the hang-up starts and the other
// 14 are dropped.
void SimulatorLine::flushOutput(bool announceDrained) {
    if (!isOpen() || m_hangingUp)
        return;
    while (pendingBytes() > 0) {
        qint64 size = pendingBytes();
        if (m_hangUpAfter >= 0)
            size = qMin(size, m_hangUpAfter - m_sentSinceHangUpSet);
        if (size <= 0)
            break;
        const qint64 written = writeSome(m_out.constData() + m_outPos, size);
        if (written < 0)
            return; // failed and closed
        if (written == 0)
            break;
        m_outPos += written;
        m_sentSinceHangUpSet += written;
    }
    if (pendingBytes() == 0) {
        m_out.clear();
        m_outPos = 0;
    }
    // Tested before drained(), so a line about to hang up does not ask for more output.
    if (m_hangUpAfter >= 0 && m_sentSinceHangUpSet >= m_hangUpAfter) {
        startHangUp();
        return;
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(pendingBytes() > 0);
    if (announceDrained && isIdle())
        emit drained();
}

// Returns how many bytes the line took; 0 means stop for now, and a negative value means that
// flushOutput must not touch the line any more.
qint64 SimulatorLine::writeSome(const char* data, qint64 size) {
    if (m_serial) {
        const qint64 written = m_serial->write(data, size);
        if (written < 0)
            fail(m_serial->errorString());
        return written;
    }
#ifdef Q_OS_UNIX
    for (;;) {
        const ssize_t written = ::write(m_master, data, static_cast<size_t>(size));
        if (written >= 0)
            return written;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        // noClient has emptied the queue, so data no longer points to valid bytes; returning 0
        // ends the caller's loop.
        if (errno == EIO && m_keptSlave < 0) {
            noClient();
            return 0;
        }
        fail(systemError("writing"));
        return -1;
    }
#else
    return -1;
#endif
}

// Drops what lies beyond the count, but gives the bytes already handed over time to be read. Input
// is still received meanwhile.
void SimulatorLine::startHangUp() {
    m_hangingUp = true;
    m_out.clear();
    m_outPos = 0;
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
    m_lingerWaited = 0;
    m_lingerTimer.start();
}

void SimulatorLine::checkHangUpLinger() {
    m_lingerWaited += LingerPollMs;
    bool unread = false;
    if (m_serial) {
        unread = m_serial->bytesToWrite() > 0;
    } else {
#ifdef Q_OS_UNIX
        int waiting = 0;
        // Counts what the client has not yet read from the slave's input.
        unread = ioctl(m_keptSlave, TIOCINQ, &waiting) == 0 && waiting > 0;
#endif
    }
    if (!unread || m_lingerWaited >= HangUpLingerMs)
        finishHangUp();
}

// Closed before the signal, so receivers find isOpen() false.
void SimulatorLine::finishHangUp() {
    close();
    emit hungUp();
}

// The notifiers, descriptors and port are gone when this returns, so callers must not use them
// afterwards.
void SimulatorLine::fail(const QString& message) {
    close();
    emit failed(message);
}
