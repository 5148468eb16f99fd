/*
 * Plays the calculator's end of a line: it takes command bytes, answers from a stored program and
 * accepts a new one after the write command. handleBytes either passes a byte to handleCommand or
 * collects program data, which finishProgram stores once the line has gone quiet. Replies are cut
 * into pieces by answer and sent by pumpReplies, which the pace timer and the line's drained
 * signal call again. Opening, closing, a failure and a hang-up all go through resetLineState,
 * which drops queued replies and a half-received program but keeps the stored one.
 */
#include "sim/KorvuSimulator.h"

#include "storage/ProgramFiles.h"

KorvuSimulator::KorvuSimulator(QObject* parent) : QObject(parent) {
    // Delays and gaps are part of what the commander sees; coarse timers may fire early.
    m_programTimer.setSingleShot(true);
    m_programTimer.setTimerType(Qt::PreciseTimer);
    m_paceTimer.setSingleShot(true);
    m_paceTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_programTimer, &QTimer::timeout, this, &KorvuSimulator::finishProgram);
    connect(&m_paceTimer, &QTimer::timeout, this, &KorvuSimulator::pumpReplies);
    // Chatter goes straight to the line, past the reply queue, so it can fall between two pieces
    // of a reply. The timer runs on while the line is closed, hence the check.
    connect(&m_chatterTimer, &QTimer::timeout, this, [this] {
        if (m_line.isOpen())
            m_line.send(chatterLine());
    });
    connect(&m_line, &SimulatorLine::dataReceived, this, &KorvuSimulator::handleBytes);
    connect(&m_line, &SimulatorLine::drained, this, &KorvuSimulator::pumpReplies);
    // The limit is used up by the hang-up, so the next opening does not arm it again. The state is
    // reset before the signal, so a slot that reopens the line at once does not have its new state
    // wiped.
    connect(&m_line, &SimulatorLine::hungUp, this, [this] {
        m_dropLineAfter = -1;
        resetLineState();
        emit lineDropped();
    });
    connect(&m_line, &SimulatorLine::failed, this, [this](const QString& message) {
        resetLineState();
        emit errorOccurred(message);
    });
}

KorvuSimulator::~KorvuSimulator() {
    close();
}

bool KorvuSimulator::openPty(QString* error) {
    resetLineState();
    if (!m_line.openPty(error))
        return false;
    // While the line is closed, setDropLineAfter only stores the limit; it reaches the line here.
    m_line.setHangUpAfter(m_dropLineAfter);
    return true;
}

bool KorvuSimulator::openPort(const QString& device, qint32 baud, QString* error) {
    resetLineState();
    if (!m_line.openPort(device, baud, error))
        return false;
    m_line.setHangUpAfter(m_dropLineAfter);
    return true;
}

void KorvuSimulator::close() {
    // With the queue emptied first, a signal raised during closing finds nothing to send.
    resetLineState();
    m_line.close();
}

bool KorvuSimulator::isOpen() const {
    return m_line.isOpen();
}

QString KorvuSimulator::deviceName() const {
    return m_line.deviceName();
}

namespace {

// The system's own words for a failure to read, as Qt's files give them.
QString readReasonOf(const SystemError& failure) {
    if (failure.cause == SystemCause::IsFolder)
        return QStringLiteral("file to open is a directory");
    return SystemReason(failure.code);
}

} // namespace

// The stored program is replaced only after a successful load; on failure it stays as it was. The
// error pointer may be null.
bool KorvuSimulator::loadProgram(const QString& path, QString* error) {
    // Any length the calculator's answer may have, but never a file read without end.
    const ProgramFiles::Load file =
        ProgramFiles::LoadProgram(path, {ProgramFileLimit, ProgramFileLimit});
    if (file.outcome != ProgramFiles::Outcome::Loaded) {
        if (error)
            *error =
                QStringLiteral("cannot read %1: %2")
                    .arg(path, file.outcome == ProgramFiles::Outcome::Failed
                                   ? readReasonOf(file.error)
                                   : QStringLiteral("more than %1 bytes").arg(ProgramFileLimit));
        return false;
    }
    m_program = file.bytes;
    return true;
}

bool KorvuSimulator::saveProgram(const QString& path, QString* error) const {
    // The result tests true when there was a failure.
    if (const SystemError failure = ProgramFiles::SaveProgram(path, m_program)) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, SystemReason(failure.code));
        return false;
    }
    return true;
}

void KorvuSimulator::setChunking(int chunkBytes, int gapMs) {
    // 0 means no chunking: answer then sends the reply as one piece.
    m_chunkBytes = qMax(0, chunkBytes);
    m_chunkGapMs = qMax(0, gapMs);
}

void KorvuSimulator::setChatter(int periodMs) {
    if (periodMs <= 0) {
        m_chatterTimer.stop();
        return;
    }
    m_chatterTimer.start(periodMs);
}

void KorvuSimulator::setDropLineAfter(int bytesSent) {
    m_dropLineAfter = bytesSent;
    if (m_line.isOpen())
        m_line.setHangUpAfter(bytesSent);
}

void KorvuSimulator::setProgramTimeouts(int firstByteMs, int gapMs) {
    // At least 1 ms, since a timer of 0 would fire on the next pass of the event loop and end the
    // program before its bytes could arrive.
    m_firstByteTimeoutMs = qMax(1, firstByteMs);
    m_programGapMs = qMax(1, gapMs);
}

void KorvuSimulator::sendUnsolicited(const QByteArray& bytes) {
    m_line.send(bytes);
}

void KorvuSimulator::handleBytes(const QByteArray& bytes) {
    m_received.append(bytes);
    emit bytesReceived(int(bytes.size()));
    // The state is looked at again for every byte because a command can change it within a block:
    // in "S" followed by 0E 00, the first byte starts the write and the other two become program
    // data.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (m_writeState != WriteState::Idle) {
            // Everything after "S" is program data until the line goes quiet, whatever its value.
            if (m_writeState == WriteState::AwaitingFirstByte) {
                // Measured once for each write, at its first data byte.
                m_programDelayMs = m_sinceWriteCommand.elapsed();
                emit programBegun(m_programDelayMs);
            }
            m_incoming.append(bytes.mid(i));
            m_writeState = WriteState::Receiving;
            // Each further block restarts the timer, so the gap counts from the last bytes
            // received.
            m_programTimer.start(m_programGapMs);
            return;
        }
        handleCommand(quint8(bytes.at(i)));
        // Handling a command emits signals and may send, so the line can be closed by now; the
        // rest of the block is then dropped.
        if (!m_line.isOpen())
            return;
    }
}

QString KorvuSimulator::commandName(quint8 command) {
    switch (command) {
    case ConnectCommand:
        return QStringLiteral("Connect (0xAA)");
    case ReadCommand:
        return QStringLiteral("Read (0x52)");
    case WriteCommand:
        return QStringLiteral("Write (0x53)");
    case DisconnectCommand:
        return QStringLiteral("Disconnect (0xFF)");
    }
    return QStringLiteral("0x%1").arg(command, 2, 16, QLatin1Char('0'));
}

void KorvuSimulator::handleCommand(quint8 command) {
    switch (command) {
    case ConnectCommand:
        emit commandReceived(command);
        answer(command, m_version);
        break;
    case ReadCommand:
        emit commandReceived(command);
        // An empty program without extra bytes makes an empty reply, and answer sends nothing for
        // that.
        answer(command, m_program + QByteArray(m_extraReplyBytes, ExtraReplyByte));
        break;
    case WriteCommand:
        emit commandReceived(command);
        m_incoming.clear();
        m_writeState = WriteState::AwaitingFirstByte;
        m_sinceWriteCommand.start();
        // Stays -1 until the first data byte arrives.
        m_programDelayMs = -1;
        // If no data comes in this time, finishProgram runs all the same and stores an empty
        // program.
        m_programTimer.start(m_firstByteTimeoutMs);
        break;
    case DisconnectCommand:
        // Only reported: replies still queued go on being sent.
        emit commandReceived(command);
        break;
    default:
        emit byteIgnored(command);
        break;
    }
}

void KorvuSimulator::answer(quint8 command, const QByteArray& reply) {
    if (m_silent || reply.isEmpty())
        return;
    const qsizetype step = m_chunkBytes > 0 ? m_chunkBytes : reply.size();
    // 250 bytes in chunks of 100 become pieces of 100, 100 and 50. The first waits for the reply
    // delay, the others for the chunk gap. They join the end of the queue, so replies leave in the
    // order of their commands.
    for (qsizetype at = 0; at < reply.size(); at += step)
        m_pieces.append({reply.mid(at, step), at == 0 ? m_replyDelayMs : m_chunkGapMs});
    emit replyQueued(command, int(reply.size()));
    pumpReplies();
}

void KorvuSimulator::pumpReplies() {
    // While the pace timer runs, a call from elsewhere does nothing, so no gap is cut short.
    while (!m_pieces.isEmpty() && !m_paceTimer.isActive() && m_line.isOpen()) {
        Piece& next = m_pieces.first();
        if (next.waitMs > 0) {
            // A gap is measured from the moment the previous piece has left; resumed by drained().
            if (!m_line.isIdle())
                return;
            m_paceTimer.start(next.waitMs);
            // Cleared so that the same piece is sent when the timer fires instead of waiting
            // again.
            next.waitMs = 0;
            return;
        }
        // Taken off the queue before sending, so that if sending leads back here or clears the
        // queue, the piece is neither sent twice nor touched afterwards.
        const QByteArray bytes = m_pieces.takeFirst().bytes;
        m_line.send(bytes);
    }
}

void KorvuSimulator::finishProgram() {
    QByteArray stored = m_incoming;
    m_incoming.clear();
    // The state is idle again before programStored is emitted, so its receivers find the simulator
    // ready for commands.
    m_writeState = WriteState::Idle;
    // Flips every bit of one byte, 0x0E to 0xF1, so the byte is sure to differ. A negative index,
    // or one past the end, changes nothing.
    if (m_corruptIndex >= 0 && m_corruptIndex < stored.size())
        stored[m_corruptIndex] = char(~quint8(stored.at(m_corruptIndex)));
    m_program = stored;
    emit programStored(m_program);
}

void KorvuSimulator::resetLineState() {
    m_pieces.clear();
    m_paceTimer.stop();
    m_programTimer.stop();
    m_incoming.clear();
    m_writeState = WriteState::Idle;
}
