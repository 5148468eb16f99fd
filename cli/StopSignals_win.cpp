#include "cli/StopSignals.h"

// Windows sends korvu none of the stop signals: Ctrl-C in a console ends it as it always does.
// The guards hold their cleanups without ever running them; nothing waits, nothing is noted.

struct StopEntry {
    std::function<void()> cleanup;
};

void IgnoreBrokenPipe() {}

StopGuard::StopGuard(std::function<void()> cleanup)
    : m_entry(std::make_unique<StopEntry>(StopEntry{std::move(cleanup)})) {}

StopGuard::~StopGuard() = default;

StopDeferral::StopDeferral(const QString& note) {
    Q_UNUSED(note);
}

StopDeferral::~StopDeferral() = default;

StopAfterTheWork::StopAfterTheWork(const QString& note) {
    Q_UNUSED(note);
}

StopAfterTheWork::~StopAfterTheWork() = default;
