/*
 * Tests the simulator program from outside, through its arguments, exit codes, output and serial
 * device. Short runs go through runToEnd, which collects the output of a process that ends by
 * itself. Runs that serve a line use QProcess instead: the test waits for the device name on
 * standard output, opens the device in raw mode, talks to it with write and readBytes, then closes
 * it and terminates the process.
 */
#include "tests/support/Processes.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

const QString Executable = QStringLiteral(KORVU_SIM_EXECUTABLE);

// The simulator run to its end, 5 s at most.
ProgramRun runToEnd(const QStringList& arguments) {
    return runProgram(Executable, arguments, 5000);
}

// Collects bytes until count is reached, the time is up or the line fails. The result may be
// shorter than count, or longer, since one read takes up to 512 bytes; comparing the whole result
// therefore also catches surplus bytes that came along.
QByteArray readBytes(int fd, qsizetype count, int timeoutMs) {
    QByteArray bytes;
    const QDeadlineTimer deadline(timeoutMs);
    char buffer[512];
    while (bytes.size() < count && !deadline.hasExpired()) {
        pollfd ready{fd, POLLIN, 0};
        // Waits for what is left of the one deadline, so many small arrivals can't stretch the
        // call far beyond timeoutMs.
        if (poll(&ready, 1, int(deadline.remainingTime())) <= 0)
            break;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.append(buffer, n);
    }
    return bytes;
}

TEST(SimulatorCli, RejectsBadUsageAndExplainsItself) {
    const struct {
        QStringList arguments;
        QByteArray says; // how the message starts after the program's name
    } usageErrors[] = {
        {{"--bogus"}, "Unknown option 'bogus'"},
        {{"--delay", "soon"}, "--delay"},
        {{"--baud", "9600"}, "--baud needs --port"},
        {{"--port", "/dev/null", "--baud", "0"}, "--baud"},
        {{"stray"}, "unexpected argument stray"},
        {{"--version-text", ""}, "--version-text"},
        {{"--flood", "0"}, "--flood"},
        {{"--flood", "-5"}, "--flood"},
        {{"--flood", "fast"}, "--flood"},
        {{"--read-late", "0"}, "--read-late"},
        {{"--read-late", "500", "--port", "/dev/null"}, "--read-late"},
    };
    for (const auto& usage : usageErrors) {
        SCOPED_TRACE(usage.arguments.join(' ').toStdString());
        const ProgramRun outcome = runToEnd(usage.arguments);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.err.startsWith(QString::fromUtf8("korvu-sim: " + usage.says)))
            << outcome.err.toStdString();
        // Standard output is where a serving run prints its device name, so a refused one must
        // leave it empty.
        EXPECT_TRUE(outcome.out.isEmpty());
    }

    const ProgramRun help = runToEnd({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option :
         {"--port", "--baud", "--version-text", "--program", "--save", "--link", "--silent",
          "--delay", "--echo", "--verbose", "--version", "--flood", "--chatter", "--read-late"})
        EXPECT_TRUE(help.out.contains(option)) << option;
    // The program's name, however it was started.
    EXPECT_TRUE(help.out.startsWith("Usage: korvu-sim [options]\n")) << help.out.constData();

    const ProgramRun version = runToEnd({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(QRegularExpression("^korvu-sim \\d+\\.\\d+")
                    .match(QString::fromUtf8(version.out))
                    .hasMatch())
        << version.out.constData();

    // A well-formed command line whose device or file can't be opened exits with 1, unlike the 2
    // for wrong usage.
    const ProgramRun noPort = runToEnd({"--port", "/nonexistent/ttyKorvu"});
    EXPECT_EQ(noPort.exitCode, 1);
    EXPECT_TRUE(noPort.err.contains("/nonexistent/ttyKorvu")) << noPort.err.toStdString();
    const ProgramRun noProgram = runToEnd({"--program", "/nonexistent/prog.kvu"});
    EXPECT_EQ(noProgram.exitCode, 1);
    EXPECT_TRUE(noProgram.err.contains("/nonexistent/prog.kvu")) << noProgram.err.toStdString();
}

TEST(SimulatorCli, ServesAPseudoTerminalUntilTerminated) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray program("\x01\x00\xAA\xFF", 4);
    const QString programPath = dir.filePath("start.kvu");
    const QString savePath = dir.filePath("saved.kvu");
    const QString linkPath = dir.filePath("korvu");
    {
        QFile file(programPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(program);
    }

    QProcess sim;
    sim.start(Executable, {"--program", programPath, "--save", savePath, "--link", linkPath,
                           "--version-text", "K 2"});
    ASSERT_TRUE(sim.waitForReadyRead(5000));
    // The first output may be only part of a line, so this waits until the device name is
    // complete.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.canReadLine(); }, 2000));
    const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();
    EXPECT_TRUE(device.startsWith("/dev/")) << device.toStdString();
    EXPECT_EQ(QFileInfo(linkPath).symLinkTarget(), device);

    const int fd = ::open(QFile::encodeName(linkPath).constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios raw{};
    tcgetattr(fd, &raw);
    // Without raw mode the terminal would hold input back until a line end, and the answer K 2 has
    // none.
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);

    ASSERT_EQ(::write(fd, "\xAA", 1), 1);
    EXPECT_EQ(readBytes(fd, 3, 2000), "K 2");
    ASSERT_EQ(::write(fd, "R", 1), 1);
    EXPECT_EQ(readBytes(fd, program.size(), 2000), program);

    // The first two bytes are the letters S and R, commands when they come outside a program; here
    // they must be stored as data.
    const QByteArray written("\x53\x52\x00\x07", 4);
    ASSERT_EQ(::write(fd, "S", 1), 1);
    // Sends S and the program apart. The pause must stay below the simulator's wait for the first
    // byte, after which it stores an empty program and takes the late bytes as commands.
    QTest::qWait(100);
    ASSERT_EQ(::write(fd, written.constData(), size_t(written.size())), written.size());
    const auto saved = [&] {
        QFile file(savePath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The file is polled because the simulator takes a program as complete once the line has gone
    // quiet. While the file can't be opened, saved() gives an empty array, which doesn't match, so
    // the wait goes on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return saved() == written; }, 3000));
    ::close(fd);

    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(3000));
    // terminate() asks by signal; a normal exit with code 0 shows that the simulator handled it
    // and shut down by itself.
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
    // isSymLink looks at the link itself, while exists() would follow it and miss a leftover link
    // whose device is gone.
    EXPECT_FALSE(QFileInfo(linkPath).isSymLink());
}

// --flood RATE: a device that keeps talking, at that rate, every byte value in turn.
TEST(SimulatorCli, FloodsTheLineAtTheRateAsked) {
    constexpr qint64 rate = 40000;
    QElapsedTimer sinceStart;
    sinceStart.start();
    QProcess sim;
    sim.start(Executable, {"--flood", QString::number(rate)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.canReadLine(); }, 5000));
    const QByteArray device = sim.readLine().trimmed();
    const int fd = ::open(device.constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0) << device.constData();
    termios raw{};
    tcgetattr(fd, &raw);
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);

    // Asks for far more than the rate allows, so it reads for the whole time.
    const QByteArray bytes = readBytes(fd, rate * 10, 1500);
    // Taken before the process is stopped, so the time it needs to shut down doesn't loosen the
    // upper limit.
    const qint64 elapsedMs = sinceStart.elapsed();
    ::close(fd);
    sim.terminate();
    EXPECT_TRUE(sim.waitForFinished(5000));

    // Not less than the rate over the reading time, not more than it since the start.
    EXPECT_GE(bytes.size(), rate * 15 / 10 * 8 / 10);
    EXPECT_LE(bytes.size(), rate * elapsedMs / 1000 + 1024);
    ASSERT_FALSE(bytes.isEmpty());
    // The run may begin at any value, since each byte is compared with the one before it, and 255
    // wraps to 0.
    for (qsizetype i = 1; i < bytes.size(); ++i)
        ASSERT_EQ(quint8(bytes[i]), quint8(bytes[i - 1] + 1)) << "at " << i;
}

} // namespace
