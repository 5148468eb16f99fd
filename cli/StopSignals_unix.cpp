#include "cli/StopSignals.h"

#include "cli/Console.h"
#include "link/SignalPipe.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

struct StopEntry {
    std::function<void()> cleanup;
    QThread* thread = nullptr;
    // Lives on the guard's thread: what is posted to it runs there, and not after the guard.
    std::unique_ptr<QObject> context;
    bool cleaned = false;
};

namespace {

struct StopState {
    std::mutex mutex;
    // Told whenever a guard's cleanup has run or a guard has gone.
    std::condition_variable changed;
    std::vector<StopEntry*> guards;
    // The thread that takes the stop: the one that made the first guard.
    QThread* main = nullptr;
    int deferrals = 0;
    QString note;
    bool noted = false;
    // The main thread is taking the stop; the other threads are to clean up.
    bool ending = false;
    // Catches the stop signals and wakes the main thread's event loop.
    SignalPipe* catcher = nullptr;
    // The threads whose work is done, and what a stop then says.
    std::vector<QThread*> done;
    QString doneNote;
};

StopState& state() {
    static StopState s;
    return s;
}

using Lock = std::unique_lock<std::mutex>;

QString signalName(int signal) {
    switch (signal) {
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    }
    return QStringLiteral("signal %1").arg(signal);
}

bool onMainThread() {
    return QThread::currentThread() == state().main;
}

bool stopPending() {
    return SignalPipe::lastCaught() != 0 && !state().guards.empty();
}

// Runs the cleanups of this thread's guards that have not run, newest first. The lock is let go
// meanwhile: a cleanup may take its time (a port that closes).
void cleanUpThisThread(Lock& lock) {
    StopState& s = state();
    std::vector<StopEntry*> mine;
    for (auto it = s.guards.rbegin(); it != s.guards.rend(); ++it) {
        if ((*it)->thread == QThread::currentThread() && !(*it)->cleaned)
            mine.push_back(*it);
    }
    lock.unlock();
    for (StopEntry* entry : mine)
        entry->cleanup();
    lock.lock();
    for (StopEntry* entry : mine)
        entry->cleaned = true;
    s.changed.notify_all();
}

// This thread's part of the stop, on a thread other than the main one: its ports are closed,
// the main thread is woken to end korvu, and this thread waits for that end.
[[noreturn]] void stopThisThread(Lock& lock) {
    cleanUpThisThread(lock);
    SignalPipe::wake();
    for (;;)
        state().changed.wait(lock);
}

// On the main thread: every other thread cleans up at its next event, then this one.
[[noreturn]] void endNow(Lock& lock) {
    const int signal = SignalPipe::lastCaught();
    StopState& s = state();
    s.ending = true;
    const auto othersPending = [&s] {
        return std::any_of(s.guards.begin(), s.guards.end(), [&s](const StopEntry* entry) {
            return entry->thread != s.main && !entry->cleaned;
        });
    };
    for (StopEntry* entry : s.guards) {
        if (entry->thread != s.main && !entry->cleaned)
            QMetaObject::invokeMethod(
                entry->context.get(),
                [] {
                    Lock there(state().mutex);
                    stopThisThread(there);
                },
                Qt::QueuedConnection);
    }
    s.changed.wait(lock, [&] { return !othersPending(); });
    // Done where every thread that holds a port has finished its work.
    const bool workDone =
        !s.done.empty() && std::all_of(s.guards.begin(), s.guards.end(), [&s](const StopEntry* e) {
            return std::find(s.done.begin(), s.done.end(), e->thread) != s.done.end();
        });
    cleanUpThisThread(lock);
    if (workDone) {
        PrintErr(QStringLiteral("korvu: %1: %2").arg(signalName(signal), s.doneNote));
        std::fflush(stdout);
        std::_Exit(0);
    }
    PrintErr(QStringLiteral("korvu: stopped by %1").arg(signalName(signal)));
    std::fflush(stdout);
    // Nothing else is to run: no destructors of objects the cleanups have already dealt with.
    std::_Exit(128 + signal);
}

// Where a stop is due: ends korvu on the main thread, or stops this thread on another.
[[noreturn]] void takeStopHere(Lock& lock) {
    if (onMainThread())
        endNow(lock);
    stopThisThread(lock);
}

void takeStop() {
    Lock lock(state().mutex);
    if (!stopPending())
        return;
    StopState& s = state();
    if (s.deferrals == 0)
        endNow(lock);
    if (!s.noted) {
        s.noted = true;
        PrintErr(QStringLiteral("korvu: %1: %2").arg(signalName(SignalPipe::lastCaught()), s.note));
    }
}

void install() {
    StopState& s = state();
    s.main = QThread::currentThread();
    s.catcher = new SignalPipe(SignalPipe::endRequests(), SignalPipe::Ignored::Keep);
    QObject::connect(s.catcher, &SignalPipe::arrived, s.catcher, takeStop);
}

void uninstall() {
    StopState& s = state();
    delete s.catcher;
    s.catcher = nullptr;
    s.main = nullptr;
}

} // namespace

void IgnoreBrokenPipe() {
    std::signal(SIGPIPE, SIG_IGN);
}

StopGuard::StopGuard(std::function<void()> cleanup)
    : m_entry(std::make_unique<StopEntry>(
          StopEntry{std::move(cleanup), QThread::currentThread(), nullptr, false})) {
    m_entry->context = std::make_unique<QObject>();
    StopState& s = state();
    Lock lock(s.mutex);
    // The first guard's thread takes the stop; it keeps its guard until the others have gone.
    if (s.guards.empty())
        install();
    s.guards.push_back(m_entry.get());
    if (s.ending && !onMainThread())
        stopThisThread(lock);
}

StopGuard::~StopGuard() {
    StopState& s = state();
    Lock lock(s.mutex);
    if (s.ending && !onMainThread())
        stopThisThread(lock);
    if (s.guards.size() == 1) {
        Q_ASSERT(onMainThread());
        // From here on a signal has its usual effect; one that came before is taken now.
        uninstall();
        if (stopPending() && s.deferrals == 0)
            endNow(lock);
    }
    std::erase(s.guards, m_entry.get());
    s.changed.notify_all();
}

StopDeferral::StopDeferral(const QString& note) {
    StopState& s = state();
    Lock lock(s.mutex);
    // A stop that came before the calculator was told anything is taken before it is; on a
    // thread of its own, also while another thread's deferral holds the stop back.
    if (stopPending() && (s.deferrals == 0 || !onMainThread()))
        takeStopHere(lock);
    if (s.deferrals++ == 0) {
        s.note = note;
        s.noted = false;
    }
}

StopDeferral::~StopDeferral() {
    StopState& s = state();
    Lock lock(s.mutex);
    if (--s.deferrals == 0 && stopPending())
        takeStopHere(lock);
}

StopAfterTheWork::StopAfterTheWork(const QString& note) : m_thread(QThread::currentThread()) {
    StopState& s = state();
    Lock lock(s.mutex);
    s.done.push_back(m_thread);
    s.doneNote = note;
}

StopAfterTheWork::~StopAfterTheWork() {
    StopState& s = state();
    Lock lock(s.mutex);
    if (const auto it = std::find(s.done.begin(), s.done.end(), m_thread); it != s.done.end())
        s.done.erase(it);
}
