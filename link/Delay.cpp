#include "link/Delay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {
// Each thread waits on its own events.
thread_local int g_depth = 0;
} // namespace

int DelayDepth() {
    return g_depth;
}

void Delay(qint32 ms) {
    QElapsedTimer clock;
    clock.start();
    // Wakes the sleeping dispatcher at the deadline when no other event comes first.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    ++g_depth;
    struct Leave {
        ~Leave() { --g_depth; }
    } leave;
    for (;;) {
        const qint64 now = clock.elapsed();
        if (now >= ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            return;
        }
        wake.start(int(ms - now));
        // Dispatches what is pending, or sleeps until the next event. Unlike a nested
        // QEventLoop this keeps waiting after a quit request.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}
