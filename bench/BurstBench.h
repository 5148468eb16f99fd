#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Time for the window to take in 1 MiB that the calculator sends unsolicited while the port is
// open: every byte through the port's receive event, into RxBuffer up to its cap and counted past
// it, as the window wires it. The sender is another process (this program with --burst-sender), so
// the CPU clock of this process is the window's alone. A 10 ms timer in the window's thread shows
// whether the window stays responsive: its largest gap between ticks.
class BurstBench {
public:
    static constexpr qsizetype BurstBytes = 1 << 20;

    struct Run {
        double ms = 0;       // from asking the sender to the last byte taken in
        double cpuMs = 0;    // this process's CPU over that time
        double maxGapMs = 0; // the largest gap between ticks of the 10 ms timer
        int events = 0;      // receive events the window handled
        qsizetype received = 0;
        quint16 rxCount = 0;
        bool identical = false;
        double mbPerS() const { return ms > 0 ? double(BurstBytes) / 1e6 / (ms / 1e3) : 0; }
    };

    explicit BurstBench(QString selfPath) : m_selfPath(std::move(selfPath)) {}

    bool run(int bursts);
    const QList<Run>& runs() const { return m_runs; }
    QString error() const { return m_error; }

    // The bytes of the burst: every value 0-255, in an order that shows a lost or moved byte.
    static QByteArray payload();
    // The sender's side: a simulated calculator on a pseudo-terminal that prints its device and
    // sends the payload for every line "go" on its standard input, until that closes.
    static int runSender();

private:
    bool fail(const QString& why);

    QString m_selfPath;
    QList<Run> m_runs;
    QString m_error;
};
