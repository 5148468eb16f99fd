#include "sim/FloodSender.h"

#include "sim/KorvuSimulator.h"

FloodSender::FloodSender(KorvuSimulator& sim, qint64 bytesPerSecond, QObject* parent)
    : QObject(parent), m_sim(sim), m_rate(qMax<qint64>(1, bytesPerSecond)) {
    // Every byte value in turn, so a reader can tell a moved or lost byte.
    QByteArray values(256, Qt::Uninitialized);
    for (int v = 0; v < 256; ++v)
        values[v] = char(v);
    m_pattern = values.repeated(PieceBytes / 256);
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &FloodSender::tick);
}

void FloodSender::start() {
    m_clock.start();
    m_timer.start();
}

void FloodSender::tick() {
    if (!m_sim.isOpen() || !m_sim.isSendQueueEmpty())
        return;
    const qint64 due = m_rate * m_clock.elapsed() / 1000 - m_sent;
    if (due <= 0)
        return;
    // The pattern goes on where the last piece ended.
    const qsizetype offset = qsizetype(m_sent % 256);
    const qsizetype size = qsizetype(qMin<qint64>(due, PieceBytes - offset));
    m_sim.sendUnsolicited(m_pattern.mid(offset, size));
    m_sent += size;
}
