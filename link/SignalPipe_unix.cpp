#include "link/SignalPipe.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// What the handler may touch: the last number and the pipe. It may run on any thread.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> g_lastCaught{0};
int g_pipe[2] = {-1, -1};
// Written only while no handler is installed: one instance at a time.
bool g_live = false;
struct sigaction g_previous[NSIG];
bool g_installed[NSIG];

void onSignal(int number) {
    const int savedErrno = errno;
    g_lastCaught = number;
    const char byte = char(number);
    // write() is safe inside a handler; a full pipe already holds a request.
    [[maybe_unused]] const ssize_t ignored = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

void drain() {
    char buffer[16];
    while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
    }
}

} // namespace

QList<int> SignalPipe::endRequests() {
    return {SIGTERM, SIGINT, SIGHUP};
}

int SignalPipe::lastCaught() {
    return g_lastCaught;
}

void SignalPipe::wake() {
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = ::write(g_pipe[1], &byte, 1);
}

SignalPipe::SignalPipe(const QList<int>& signalNumbers, Ignored ignored, QObject* parent)
    : QObject(parent) {
    if (g_live || (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)) {
        m_failure = Failure::Pipe;
        return;
    }
    g_live = true;
    // What an instance before this one left unread was meant for it.
    drain();
    m_numbers = signalNumbers;
    if (QCoreApplication::instance()) {
        m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &SignalPipe::readPipe);
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : std::as_const(m_numbers)) {
        g_installed[number] = false;
        if (::sigaction(number, nullptr, &g_previous[number]) != 0) {
            m_failure = Failure::Handler;
            continue;
        }
        if (ignored == Ignored::Keep && g_previous[number].sa_handler == SIG_IGN)
            continue;
        g_installed[number] = ::sigaction(number, &action, nullptr) == 0;
        if (!g_installed[number])
            m_failure = Failure::Handler;
    }
}

SignalPipe::~SignalPipe() {
    if (m_failure == Failure::Pipe)
        return;
    for (const int number : std::as_const(m_numbers)) {
        if (g_installed[number])
            ::sigaction(number, &g_previous[number], nullptr);
        g_installed[number] = false;
    }
    delete m_notifier;
    g_live = false;
}

void SignalPipe::readPipe() {
    char numbers[16];
    ssize_t n;
    while ((n = ::read(g_pipe[0], numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < n; ++i)
            emit arrived(int(numbers[i]));
    }
}
