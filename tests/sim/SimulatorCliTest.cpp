#include <QDeadlineTimer>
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

struct Outcome {
    int exitCode;
    QByteArray out;
    QByteArray err;
};

Outcome runToEnd(const QStringList& arguments) {
    QProcess process;
    process.start(Executable, arguments);
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
        return {-1, {}, {}};
    }
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QByteArray readBytes(int fd, qsizetype count, int timeoutMs) {
    QByteArray bytes;
    const QDeadlineTimer deadline(timeoutMs);
    char buffer[512];
    while (bytes.size() < count && !deadline.hasExpired()) {
        pollfd ready{fd, POLLIN, 0};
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
    const QList<QStringList> usageErrors = {
        {"--bogus"},        {"--delay", "soon"},
        {"--baud", "9600"}, {"--port", "/dev/null", "--baud", "0"},
        {"stray"},          {"--version-text", ""},
    };
    for (const QStringList& arguments : usageErrors) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Outcome outcome = runToEnd(arguments);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.err.startsWith("korvu-sim: ")) << outcome.err.constData();
        EXPECT_TRUE(outcome.out.isEmpty());
    }

    const Outcome help = runToEnd({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option : {"--port", "--baud", "--version-text", "--program", "--save",
                               "--link", "--silent", "--delay", "--echo", "--verbose", "--version"})
        EXPECT_TRUE(help.out.contains(option)) << option;
    // The program's name, however it was started.
    EXPECT_TRUE(help.out.startsWith("Usage: korvu-sim [options]\n")) << help.out.constData();

    const Outcome version = runToEnd({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(QRegularExpression("^korvu-sim \\d+\\.\\d+")
                    .match(QString::fromUtf8(version.out))
                    .hasMatch())
        << version.out.constData();

    const Outcome noPort = runToEnd({"--port", "/nonexistent/ttyKorvu"});
    EXPECT_EQ(noPort.exitCode, 1);
    EXPECT_TRUE(noPort.err.contains("/nonexistent/ttyKorvu")) << noPort.err.constData();
    const Outcome noProgram = runToEnd({"--program", "/nonexistent/prog.kvu"});
    EXPECT_EQ(noProgram.exitCode, 1);
    EXPECT_TRUE(noProgram.err.contains("/nonexistent/prog.kvu")) << noProgram.err.constData();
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.canReadLine(); }, 2000));
    const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();
    EXPECT_TRUE(device.startsWith("/dev/")) << device.toStdString();
    EXPECT_EQ(QFileInfo(linkPath).symLinkTarget(), device);

    const int fd = ::open(QFile::encodeName(linkPath).constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios raw{};
    tcgetattr(fd, &raw);
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);

    ASSERT_EQ(::write(fd, "\xAA", 1), 1);
    EXPECT_EQ(readBytes(fd, 3, 2000), "K 2");
    ASSERT_EQ(::write(fd, "R", 1), 1);
    EXPECT_EQ(readBytes(fd, program.size(), 2000), program);

    const QByteArray written("\x53\x52\x00\x07", 4);
    ASSERT_EQ(::write(fd, "S", 1), 1);
    QTest::qWait(100);
    ASSERT_EQ(::write(fd, written.constData(), size_t(written.size())), written.size());
    const auto saved = [&] {
        QFile file(savePath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return saved() == written; }, 3000));
    ::close(fd);

    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(3000));
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(linkPath).isSymLink());
}

} // namespace
