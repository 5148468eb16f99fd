#pragma once

#include <QList>
#include <QString>

// When Write's program leaves: the real window in this process, korvu-sim in another, which
// logs the milliseconds from "S" to the program's first byte. Plain Writes, and Writes during
// whose wait the grid's context menu is held open for 3 s.
class WriteTimingBench {
public:
    struct Run {
        bool menuHeld = false;
        qint64 delayMs = -1; // "S" to the first program byte, as the calculator saw it
        bool stored = false; // the calculator kept the program
    };

    explicit WriteTimingBench(QString simPath) : m_simPath(std::move(simPath)) {}

    // Runs writes of each kind; false with a reason when one could not be made.
    bool run(int writes);
    const QList<Run>& runs() const { return m_runs; }
    QString error() const { return m_error; }

private:
    bool fail(const QString& why);

    QString m_simPath;
    QList<Run> m_runs;
    QString m_error;
};
