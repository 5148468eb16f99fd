#pragma once

#include <QList>
#include <QObject>

class QSocketNotifier;

// Signals delivered as events on the thread that made the pipe. The handler only notes the
// signal's number and writes it into a pipe; a notifier reads the pipe whenever that thread
// dispatches events (its loop, a wait, a modal box) and emits arrived. The pipe is the process's
// own and stays open, so a handler that runs on another thread at the moment one goes never
// writes into a closed descriptor. One instance at a time; the handlers that were there before
// come back when it goes. On Windows nothing is caught: the signals keep their usual handling.
class SignalPipe : public QObject {
    Q_OBJECT
public:
    enum class Ignored {
        Catch, // every signal is caught
        Keep,  // a signal that was ignored when the pipe began stays ignored (nohup)
    };
    enum class Failure {
        None,
        Pipe,      // no pipe (or another instance lives): no signal is caught
        Handler,   // a handler could not be set: that signal keeps its handling
        NoSignals, // the system delivers none this way (Windows)
    };

    explicit SignalPipe(const QList<int>& signalNumbers, Ignored ignored = Ignored::Catch,
                        QObject* parent = nullptr);
    ~SignalPipe() override;
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    // SIGTERM, SIGINT and SIGHUP: how a session's end, kill and Ctrl-C ask a program to end.
    static QList<int> endRequests();

    Failure failure() const { return m_failure; }
    bool isWatching() const { return m_failure == Failure::None; }

    // The number of the last signal caught since the process began, 0 before any. Safe on any
    // thread, also where no event is dispatched.
    static int lastCaught();
    // Wakes the pipe's thread from any thread: arrived(0) is emitted there.
    static void wake();

signals:
    // Once for each signal caught, in order; 0 for a wake.
    void arrived(int signalNumber);

private:
    void readPipe();

    QList<int> m_numbers;
    QSocketNotifier* m_notifier = nullptr;
    Failure m_failure = Failure::None;
};
