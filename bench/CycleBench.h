#pragma once

#include <QList>
#include <QString>

// CPU and wall time of the commander over Connect + Read + Write: the real window in this
// process, korvu-sim in another, so the CPU clock of this process is the commander's alone.
class CycleBench {
public:
    struct Run {
        double cpuMs = 0;
        double wallMs = 0;
    };

    explicit CycleBench(QString simPath) : m_simPath(std::move(simPath)) {}

    // Runs the cycles and checks each one's result; false with a reason when one failed.
    bool run(int cycles);
    const QList<Run>& runs() const { return m_runs; }
    QString error() const { return m_error; }
    // The waits of one cycle: Connect 1500, Read 1000, Write 1000 ms.
    static int waitsMs();
    // The program the simulated calculator holds: 200 bytes, every step filled.
    static QByteArray program();

private:
    bool fail(const QString& why);

    QString m_simPath;
    QList<Run> m_runs;
    QString m_error;
};
