#pragma once

#include <QString>

#include <functional>
#include <memory>

struct StopEntry;
class QThread;

// korvu told to stop (SIGINT, SIGTERM, SIGHUP) while it uses a port ends cleanly: the port is
// closed, which gives the line its settings back and releases its lock, nothing is stored, and
// korvu exits with 128 + the signal's number. Outside a port's use the signals act as usual, and
// a signal that was ignored when korvu started stays ignored (nohup).

// Writing to a pipe whose reader has gone fails with EPIPE, an output error, instead of killing
// korvu. Call first thing in main.
void IgnoreBrokenPipe();

// While one lives, the stop signals are caught. When one comes, the cleanups of all living
// guards run, newest first, and korvu ends; a signal that comes during a blocking step is taken
// as soon as the step returns, at the latest when the last guard goes.
//
// Guards may live on other threads, each with its own event loop (one port a thread): the stop
// is taken on the main thread, which made the first guard and keeps it until the others have
// gone. Each other thread runs its own guards' cleanups at its next event, or where it meets a
// guard or deferral, and then waits there for korvu's end; the main thread ends korvu once
// every thread has cleaned up.
class StopGuard {
public:
    explicit StopGuard(std::function<void()> cleanup);
    ~StopGuard();
    StopGuard(const StopGuard&) = delete;
    StopGuard& operator=(const StopGuard&) = delete;

private:
    std::unique_ptr<StopEntry> m_entry;
};

// While one lives, a stop waits, with note said once on stderr: what the calculator has been
// told to expect is sent in full first. The stop is taken when the last deferral goes. On a
// thread of its own, one that would begin after the stop came takes this thread's part of the
// stop instead: nothing new is begun while korvu is to end.
class StopDeferral {
public:
    explicit StopDeferral(const QString& note);
    ~StopDeferral();
    StopDeferral(const StopDeferral&) = delete;
    StopDeferral& operator=(const StopDeferral&) = delete;
};

// While one lives on each thread that holds a guard, the work korvu was asked for is done: a stop
// still closes the ports, but says note on stderr and ends korvu with exit status 0.
class StopAfterTheWork {
public:
    explicit StopAfterTheWork(const QString& note);
    ~StopAfterTheWork();
    StopAfterTheWork(const StopAfterTheWork&) = delete;
    StopAfterTheWork& operator=(const StopAfterTheWork&) = delete;

private:
    QThread* m_thread = nullptr;
};
