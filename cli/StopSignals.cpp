#include "StopSignals.h"

#include "Console.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
#include <vector>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX

constexpr int CaughtSignals[] = {SIGINT, SIGTERM, SIGHUP};

// What the handler may touch: the signal's number and the pipe that wakes the event loop.
volatile sig_atomic_t g_stopSignal = 0;
int g_wakePipe[2] = {-1, -1};

void onStopSignal(int signal) {
    g_stopSignal = signal;
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(g_wakePipe[1], &byte, 1);
}

struct StopState {
    std::vector<const std::function<void()>*> cleanups;
    int deferrals = 0;
    QString note;
    bool noted = false;
    QSocketNotifier* notifier = nullptr;
    struct sigaction previous[std::size(CaughtSignals)] = {};
    bool installed[std::size(CaughtSignals)] = {};
};

StopState& state() {
    static StopState s;
    return s;
}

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

[[noreturn]] void endNow() {
    const int signal = g_stopSignal;
    StopState& s = state();
    for (auto it = s.cleanups.rbegin(); it != s.cleanups.rend(); ++it)
        (**it)();
    PrintErr(QStringLiteral("korvu: stopped by %1").arg(signalName(signal)));
    std::fflush(stdout);
    // Nothing else is to run: no destructors of objects the cleanups have already dealt with.
    std::_Exit(128 + signal);
}

bool stopPending() {
    return g_stopSignal != 0 && !state().cleanups.empty();
}

void takeStop() {
    char buffer[16];
    while (::read(g_wakePipe[0], buffer, sizeof buffer) > 0) {
    }
    if (!stopPending())
        return;
    StopState& s = state();
    if (s.deferrals == 0)
        endNow();
    if (!s.noted) {
        s.noted = true;
        PrintErr(QStringLiteral("korvu: %1: %2").arg(signalName(g_stopSignal), s.note));
    }
}

void install() {
    StopState& s = state();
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
}

#endif

} // namespace

void IgnoreBrokenPipe() {
#ifdef Q_OS_UNIX
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

StopGuard::StopGuard(std::function<void()> cleanup) : m_cleanup(std::move(cleanup)) {
#ifdef Q_OS_UNIX
    StopState& s = state();
    if (s.cleanups.empty())
        install();
    s.cleanups.push_back(&m_cleanup);
#endif
}

StopGuard::~StopGuard() {
#ifdef Q_OS_UNIX
    StopState& s = state();
    if (s.cleanups.size() == 1) {
        // From here on a signal has its usual effect; one that came before is taken now.
        uninstall();
        if (stopPending() && s.deferrals == 0)
            endNow();
    }
    std::erase(s.cleanups, &m_cleanup);
#endif
}

StopDeferral::StopDeferral(const QString& note) {
#ifdef Q_OS_UNIX
    StopState& s = state();
    // A stop that came before the calculator was told anything is taken before it is.
    if (stopPending() && s.deferrals == 0)
        endNow();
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
    if (--s.deferrals == 0 && stopPending())
        endNow();
#endif
}
