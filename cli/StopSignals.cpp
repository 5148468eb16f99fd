#include "StopSignals.h"

#include "Console.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

struct StopEntry {
    std::function<void()> cleanup;
    QThread* thread = nullptr;
    // Lives on the guard's thread: what is posted to it runs there, and not after the guard.
    std::unique_ptr<QObject> context;
    bool cleaned = false;
};

namespace {

#ifdef Q_OS_UNIX

constexpr int CaughtSignals[] = {SIGINT, SIGTERM, SIGHUP};

// What the handler may touch: the signal's number and the pipe that wakes the event loop. The
// handler may run on any thread.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> g_stopSignal{0};
int g_wakePipe[2] = {-1, -1};

void onStopSignal(int signal) {
    g_stopSignal = signal;
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(g_wakePipe[1], &byte, 1);
}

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
    QSocketNotifier* notifier = nullptr;
    // The threads whose work is done, and what a stop then says.
    std::vector<QThread*> done;
    QString doneNote;
    struct sigaction previous[std::size(CaughtSignals)] = {};
    bool installed[std::size(CaughtSignals)] = {};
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
    return g_stopSignal != 0 && !state().guards.empty();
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
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(g_wakePipe[1], &byte, 1);
    for (;;)
        state().changed.wait(lock);
}

// On the main thread: every other thread cleans up at its next event, then this one.
[[noreturn]] void endNow(Lock& lock) {
    const int signal = g_stopSignal;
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
    char buffer[16];
    while (::read(g_wakePipe[0], buffer, sizeof buffer) > 0) {
    }
    Lock lock(state().mutex);
    if (!stopPending())
        return;
    StopState& s = state();
    if (s.deferrals == 0)
        endNow(lock);
    if (!s.noted) {
        s.noted = true;
        PrintErr(QStringLiteral("korvu: %1: %2").arg(signalName(g_stopSignal), s.note));
    }
}

void install() {
    StopState& s = state();
    s.main = QThread::currentThread();
    if (g_wakePipe[0] < 0 && ::pipe2(g_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    if (QCoreApplication::instance()) {
        s.notifier = new QSocketNotifier(g_wakePipe[0], QSocketNotifier::Read);
        QObject::connect(s.notifier, &QSocketNotifier::activated, s.notifier, takeStop);
    }
    for (size_t i = 0; i < std::size(CaughtSignals); ++i) {
        struct sigaction action = {};
        if (::sigaction(CaughtSignals[i], nullptr, &s.previous[i]) != 0 ||
            s.previous[i].sa_handler == SIG_IGN)
            continue;
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        s.installed[i] = ::sigaction(CaughtSignals[i], &action, nullptr) == 0;
    }
}

void uninstall() {
    StopState& s = state();
    for (size_t i = 0; i < std::size(CaughtSignals); ++i) {
        if (s.installed[i])
            ::sigaction(CaughtSignals[i], &s.previous[i], nullptr);
        s.installed[i] = false;
    }
    delete s.notifier;
    s.notifier = nullptr;
    s.main = nullptr;
}

#endif

} // namespace

void IgnoreBrokenPipe() {
#ifdef Q_OS_UNIX
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

StopGuard::StopGuard(std::function<void()> cleanup)
    : m_entry(std::make_unique<StopEntry>(
          StopEntry{std::move(cleanup), QThread::currentThread(), nullptr, false})) {
#ifdef Q_OS_UNIX
    m_entry->context = std::make_unique<QObject>();
    StopState& s = state();
    Lock lock(s.mutex);
    // The first guard's thread takes the stop; it keeps its guard until the others have gone.
    if (s.guards.empty())
        install();
    s.guards.push_back(m_entry.get());
    if (s.ending && !onMainThread())
        stopThisThread(lock);
#endif
}

StopGuard::~StopGuard() {
#ifdef Q_OS_UNIX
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
#endif
}

StopDeferral::StopDeferral(const QString& note) {
#ifdef Q_OS_UNIX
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
#else
    Q_UNUSED(note);
#endif
}

StopDeferral::~StopDeferral() {
#ifdef Q_OS_UNIX
    StopState& s = state();
    Lock lock(s.mutex);
    if (--s.deferrals == 0 && stopPending())
        takeStopHere(lock);
#endif
}

StopAfterTheWork::StopAfterTheWork(const QString& note) : m_thread(QThread::currentThread()) {
#ifdef Q_OS_UNIX
    StopState& s = state();
    Lock lock(s.mutex);
    s.done.push_back(m_thread);
    s.doneNote = note;
#else
    Q_UNUSED(note);
#endif
}

StopAfterTheWork::~StopAfterTheWork() {
#ifdef Q_OS_UNIX
    StopState& s = state();
    Lock lock(s.mutex);
    if (const auto it = std::find(s.done.begin(), s.done.end(), m_thread); it != s.done.end())
        s.done.erase(it);
#endif
}
