#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP as requests to end, delivered on the window's thread. The signal
// handler only writes the signal's number into a pipe; a notifier reads it whenever the thread
// dispatches events (its loop, a command's wait, a modal box) and emits requested. One instance
// at a time; the handlers that were there before come back when it goes.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the pipe or a handler could not be set up; the signals then keep their
    // previous handling.
    bool isWatching() const { return m_watching; }

signals:
    void requested(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
    bool m_watching = false;
};
