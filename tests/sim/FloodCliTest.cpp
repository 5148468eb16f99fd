/*
 * Runs the simulator as a separate process with --flood and measures what it sends. Bad rates must
 * be refused; then the test takes the device name from the process's output, opens that device and
 * reads for 1.5 s, checking the amount against the rate and the bytes for an unbroken count.
 */
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// korvu-sim --flood RATE: a device that keeps talking, at that rate, every byte value in turn.
TEST(SimulatorCli, FloodsTheLineAtTheRateAsked) {
    for (const char* bad : {"0", "-5", "fast"}) {
        QProcess refused;
        refused.start(QStringLiteral(KORVU_SIM_EXECUTABLE), {"--flood", bad});
        ASSERT_TRUE(refused.waitForFinished(5000));
        EXPECT_EQ(refused.exitCode(), 2) << bad;
        EXPECT_TRUE(refused.readAllStandardError().startsWith("korvu-sim: --flood")) << bad;
    }

    constexpr qint64 rate = 40000;
    QElapsedTimer sinceStart;
    // Started before the process, so the upper limit below also covers bytes sent while the device
    // was being opened.
    sinceStart.start();
    QProcess sim;
    sim.start(QStringLiteral(KORVU_SIM_EXECUTABLE), {"--flood", QString::number(rate)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.canReadLine(); }, 5000));
    const QByteArray device = sim.readLine().trimmed();
    const int fd = ::open(device.constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0) << device.constData();
    termios raw{};
    tcgetattr(fd, &raw);
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);

    QByteArray bytes;
    QElapsedTimer reading;
    reading.start();
    char buffer[4096];
    while (reading.elapsed() < 1500) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0)
            continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            bytes.append(buffer, n);
    }
    const qint64 elapsedMs = sinceStart.elapsed();
    ::close(fd);
    sim.terminate();
    EXPECT_TRUE(sim.waitForFinished(5000));

    // Not less than the rate over the reading time, not more than it since the start.
    EXPECT_GE(bytes.size(), rate * 15 / 10 * 8 / 10);
    // After 1600 ms, for example, 64000 bytes plus 1024 of slack are allowed; the lower limit is
    // 80 % of 60000, or 48000.
    EXPECT_LE(bytes.size(), rate * elapsedMs / 1000 + 1024);
    ASSERT_FALSE(bytes.isEmpty());
    // The cast to quint8 lets 255 be followed by 0; a lost or doubled byte breaks the run.
    for (qsizetype i = 1; i < bytes.size(); ++i)
        ASSERT_EQ(quint8(bytes[i]), quint8(bytes[i - 1] + 1)) << "at " << i;
}
