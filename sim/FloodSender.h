#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class KorvuSimulator;

// Bytes nobody asked for, sent at a steady rate for as long as it runs: a device that keeps
// talking on the line. It never queues more than one piece ahead of what the line has taken, so
// a reader that does not keep up slows it down instead of filling the simulator's memory.
class FloodSender : public QObject {
    Q_OBJECT

public:
    // The largest piece handed to the line at once.
    static constexpr qsizetype PieceBytes = 64 * 1024;

    FloodSender(KorvuSimulator& sim, qint64 bytesPerSecond, QObject* parent = nullptr);
    void start();
    qint64 sent() const { return m_sent; }

private:
    void tick();

    KorvuSimulator& m_sim;
    qint64 m_rate;
    qint64 m_sent = 0;
    QElapsedTimer m_clock;
    QTimer m_timer;
    QByteArray m_pattern;
};
