#include "link/Delay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <ctime>
#include <gtest/gtest.h>

namespace {

double processCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

} // namespace

TEST(Delay, DispatchesPendingEventsOnceEvenWithoutWaiting) {
    for (qint32 ms : {0, -1, -100000}) {
        int ran = 0;
        QTimer::singleShot(0, [&] { ++ran; });
        QElapsedTimer clock;
        clock.start();
        Delay(ms);
        EXPECT_EQ(ran, 1) << ms;
        // No wait at all; a busy machine may still hold the thread back for a while.
        EXPECT_LT(clock.elapsed(), 1000) << ms;
    }
}

TEST(Delay, LastsItsFullLengthRunsEventsThroughoutAndSleeps) {
    QList<qint64> ticks;
    QElapsedTimer clock;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ticks << clock.elapsed(); });
    ticker.start(50);
    const double cpuBefore = processCpuMs();
    clock.start();
    Delay(600);
    const qint64 waited = clock.elapsed();
    const double cpu = processCpuMs() - cpuBefore;
    ticker.stop();
    EXPECT_GE(waited, 600);
    EXPECT_LT(waited, 800);
    EXPECT_GE(ticks.size(), 9); // events kept running during the wait
    // A spinning wait would burn about 600 ms of processor time here.
    EXPECT_LT(cpu, 60.0) << "CPU ms spent waiting";
    EXPECT_EQ(DelayDepth(), 0);
}

TEST(Delay, KeepsWaitingWhenTheApplicationIsAskedToQuit) {
    QTimer::singleShot(50, [] { QCoreApplication::quit(); });
    int nestedDepth = 0;
    QTimer::singleShot(100, [&] { nestedDepth = DelayDepth(); });
    QElapsedTimer clock;
    clock.start();
    Delay(400);
    EXPECT_GE(clock.elapsed(), 400);
    EXPECT_EQ(nestedDepth, 1);
    // Let the pending quit end a short main loop so later tests start clean.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
}
