#pragma once

#include <QObject>

class SignalPipe;

// SIGTERM, SIGINT and SIGHUP as requests to end, delivered on the window's thread whenever it
// dispatches events (its loop, a command's wait, a modal box). One instance at a time; the
// handlers that were there before come back when it goes. On Windows it watches nothing.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the pipe or a handler could not be set up; the signals then keep their
    // previous handling.
    bool isWatching() const;

signals:
    void requested(int signalNumber);

private:
    SignalPipe* m_pipe = nullptr;
};
