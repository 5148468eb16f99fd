#include "sim/KorvuSimulator.h"
#include "tests/support/TestValues.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The commander's side of the line: the pseudo-terminal slave, raw, read while Qt's loop runs.
class SimulatorTest : public ::testing::Test {
protected:
    struct Arrival {
        qint64 atMs;
        QByteArray bytes;
    };

    void SetUp() override {
        QString error;
        ASSERT_TRUE(sim.openPty(&error)) << error.toStdString();
        // Short program timeouts keep the Write cases quick.
        sim.setProgramTimeouts(400, 60);
        fd = openSlave();
        ASSERT_GE(fd, 0) << strerror(errno);
        clock.start();
    }

    void TearDown() override {
        if (fd >= 0)
            ::close(fd);
    }

    int openSlave() const {
        const int slave =
            ::open(QFile::encodeName(sim.deviceName()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios raw{};
        if (slave >= 0 && tcgetattr(slave, &raw) == 0) {
            cfmakeraw(&raw);
            tcsetattr(slave, TCSANOW, &raw);
        }
        return slave;
    }

    void send(const QByteArray& bytes) {
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    }

    // Takes what is waiting; false once the line has hung up.
    bool collect() {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                arrivals.append({clock.elapsed(), QByteArray(buffer, n)});
                received.append(buffer, n);
                continue;
            }
            return n < 0 && errno == EAGAIN;
        }
    }

    QByteArray readCount(qsizetype count, int timeoutMs = 2000) {
        (void)QTest::qWaitFor([&] { return !collect() || received.size() >= count; }, timeoutMs);
        return received;
    }

    QByteArray readFor(int ms) {
        // Reading until the time is up (or the line hangs up) is the point here.
        (void)QTest::qWaitFor([&] { return !collect(); }, ms);
        return received;
    }

    KorvuSimulator sim;
    int fd = -1;
    QElapsedTimer clock;
    QByteArray received;
    QList<Arrival> arrivals;
};

TEST_F(SimulatorTest, AnswersEachCommandByte) {
    struct Case {
        const char* name;
        quint8 command;
        QByteArray answer;
        int commandSignals;
    };
    const QByteArray version = QByteArray("KORVU \xC4 2\x00", 9);
    const QList<Case> cases = {
        {"Connect", 0xAA, version, 1},
        {"Read", 0x52, allByteValues(), 1},
        {"Disconnect", 0xFF, {}, 1},
        {"unknown byte", 0x41, {}, 0},
    };
    sim.setVersion(version);
    sim.setProgram(allByteValues());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        QSignalSpy commands(&sim, &KorvuSimulator::commandReceived);
        send(QByteArray(1, char(c.command)));
        readCount(c.answer.size());
        // Nothing may follow the answer.
        EXPECT_EQ(readFor(150), c.answer);
        ASSERT_EQ(commands.size(), c.commandSignals);
        if (c.commandSignals) {
            EXPECT_EQ(commands.at(0).at(0).value<quint8>(), c.command);
        }
    }
    EXPECT_EQ(sim.received(), QByteArray("\xAA\x52\xFF\x41"));
}

TEST_F(SimulatorTest, WriteStoresTheBytesAfterTheCommandUntilTheLineIsQuiet) {
    // Command values inside the program must be taken as data.
    const QByteArray program = QByteArray("\xAA\x52\xFF\x53", 4) + allByteValues();
    QByteArray corrupted = program;
    corrupted[2] = char(0x00);
    const QByteArray plain("\x01\x02\x03", 3);
    struct Case {
        const char* name;
        QByteArray sent;
        int pauseMs; // between "S" and the program
        int corruptIndex;
        QByteArray stored;
        int ignored; // bytes taken for unknown commands
    };
    const QList<Case> cases = {
        {"every byte value", program, 150, -1, program, 0},
        {"empty program", {}, 150, -1, {}, 0},
        // Past the first-byte timeout of 400 ms the calculator has stored an empty program and
        // takes what comes as commands.
        {"program too late", plain, 550, -1, {}, 3},
        {"corrupted byte", program, 150, 2, corrupted, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.setProgram("old");
        sim.setCorruptStoredByte(c.corruptIndex);
        sim.clearReceived();
        QSignalSpy stored(&sim, &KorvuSimulator::programStored);
        QSignalSpy ignored(&sim, &KorvuSimulator::byteIgnored);
        send("S");
        // The pause counts from when the calculator has taken "S" in, as its own clock does.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sim.received() == "S"; }, 2000));
        QTest::qWait(c.pauseMs);
        if (!c.sent.isEmpty())
            send(c.sent);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !stored.isEmpty(); }, 2000));
        EXPECT_TRUE(readFor(100).isEmpty());
        EXPECT_EQ(stored.size(), 1);
        EXPECT_EQ(stored.at(0).at(0).toByteArray(), c.stored);
        EXPECT_EQ(sim.program(), c.stored);
        EXPECT_EQ(sim.received(), "S" + c.sent);
        EXPECT_EQ(ignored.size(), c.ignored);
        EXPECT_FALSE(sim.isReceivingProgram());
        // The time from "S" to the program's first byte, where one came in time.
        if (c.ignored == 0 && !c.sent.isEmpty()) {
            EXPECT_GE(sim.programDelayMs(), c.pauseMs);
            EXPECT_LT(sim.programDelayMs(), c.pauseMs + 100);
        } else {
            EXPECT_EQ(sim.programDelayMs(), -1);
        }
    }
    // Back to commands: Read answers what was stored last.
    send("R");
    EXPECT_EQ(readCount(corrupted.size()), corrupted);
}

TEST_F(SimulatorTest, SilentCalculatorHearsButAnswersNothing) {
    sim.setSilent(true);
    sim.setProgram("AB");
    QSignalSpy commands(&sim, &KorvuSimulator::commandReceived);
    send("\xAA"
         "R");
    EXPECT_TRUE(readFor(300).isEmpty());
    EXPECT_EQ(commands.size(), 2);
}

// An echoing adapter sends each byte back ahead of the calculator's answer, program data too;
// a loopback cable is the same line with no calculator on it.
TEST_F(SimulatorTest, EchoingLineSendsBackEveryByteAheadOfTheAnswer) {
    sim.setEcho(true);
    sim.setProgram("AB");
    send("\xAA");
    EXPECT_EQ(readFor(200), "\xAA" + sim.version());
    received.clear();
    send("R");
    EXPECT_EQ(readFor(200), "RAB");
    received.clear();
    sim.setSilent(true);
    const QByteArray bytes = allByteValues();
    send(bytes);
    EXPECT_EQ(readCount(bytes.size()), bytes);
    EXPECT_TRUE(readFor(100) == bytes);
}

TEST_F(SimulatorTest, DelayedAnswerComesLate) {
    sim.setReplyDelay(300);
    send("\xAA");
    const qint64 sentAt = clock.elapsed();
    EXPECT_EQ(readCount(sim.version().size()), sim.version());
    ASSERT_FALSE(arrivals.isEmpty());
    EXPECT_GE(arrivals.first().atMs - sentAt, 290);
}

TEST_F(SimulatorTest, ChunkedAnswerArrivesInPiecesWithGaps) {
    sim.setVersion("ABCDEFGH");
    sim.setChunking(3, 150);
    send("\xAA");
    readCount(8);
    // Reads that come close together belong to one piece.
    QList<QByteArray> pieces;
    QList<qint64> startedAt;
    qint64 last = -1000;
    for (const Arrival& a : arrivals) {
        if (a.atMs - last > 60) {
            pieces.append(QByteArray());
            startedAt.append(a.atMs);
        }
        pieces.last().append(a.bytes);
        last = a.atMs;
    }
    EXPECT_EQ(pieces, (QList<QByteArray>{"ABC", "DEF", "GH"}));
    for (qsizetype i = 1; i < startedAt.size(); ++i)
        EXPECT_GE(startedAt.at(i) - startedAt.at(i - 1), 140);
}

TEST_F(SimulatorTest, ReadAnswersExtraBytesBeyondTheProgram) {
    const QByteArray program(200, char(0x11));
    sim.setProgram(program);
    sim.setExtraReplyBytes(1);
    send("R");
    const QByteArray answer = readFor(300);
    ASSERT_EQ(answer.size(), 201);
    EXPECT_TRUE(answer.startsWith(program));
}

TEST_F(SimulatorTest, UnsolicitedBurstOfOneMebibyteArrivesComplete) {
    QByteArray burst(1 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < burst.size(); ++i)
        burst[i] = char((i * 7 + i / 256) & 0xFF);
    sim.sendUnsolicited(burst);
    // The simulator keeps listening while the burst is on its way; a delayed answer waits for
    // the line to drain, then follows the burst.
    sim.setReplyDelay(50);
    send("\xAA");
    const QByteArray expected = burst + sim.version();
    EXPECT_EQ(readCount(expected.size(), 10000).size(), expected.size());
    EXPECT_TRUE(received == expected);
}

TEST_F(SimulatorTest, DroppedLineHangsUpAfterTheGivenBytes) {
    sim.setProgram("ABCDEFGH");
    sim.setDropLineAfter(3);
    QSignalSpy dropped(&sim, &KorvuSimulator::lineDropped);
    const QString device = sim.deviceName();
    send("R");
    // A slow reader still gets what went out before the hang-up.
    QTest::qWait(100);
    EXPECT_TRUE(dropped.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !collect() && !dropped.isEmpty(); }, 2000));
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(received, QByteArray("ABC"));
    char byte = 0;
    const ssize_t n = ::read(fd, &byte, 1);
    EXPECT_TRUE(n == 0 || (n < 0 && errno == EIO)) << n << " " << strerror(errno);
    pollfd hangUp{fd, POLLIN, 0};
    ASSERT_EQ(poll(&hangUp, 1, 0), 1);
    EXPECT_TRUE(hangUp.revents & POLLHUP);
    EXPECT_FALSE(sim.isOpen());
    EXPECT_FALSE(QFile::exists(device));
}

TEST_F(SimulatorTest, PseudoTerminalSurvivesTheCommanderReopening) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ::close(fd);
        QTest::qWait(20);
        fd = openSlave();
        ASSERT_GE(fd, 0) << strerror(errno);
        received.clear();
        send("\xAA");
        EXPECT_EQ(readCount(sim.version().size()), sim.version());
    }
}

// A client takes the line for itself (exclusive use) and gives it back as it closes. One that is
// killed with the port open gives nothing back: the pseudo-terminal must stay usable all the same.
TEST_F(SimulatorTest, AClientKilledWithThePortOpenLeavesThePseudoTerminalUsable) {
    const QByteArray path = QFile::encodeName(sim.deviceName());
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t client = fork();
    ASSERT_GE(client, 0);
    if (client == 0) {
        const int line = ::open(path.constData(), O_RDWR | O_NOCTTY);
        const char state = line >= 0 && ioctl(line, TIOCEXCL) == 0 ? 'y' : 'n';
        (void)!::write(ready[1], &state, 1);
        pause();
        _exit(0);
    }
    ::close(ready[1]);
    char state = 0;
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(state, 'y');
    const auto exclusive = [this] {
        int flag = -1;
        ioctl(sim.ptySlaveDescriptor(), TIOCGEXCL, &flag);
        return flag;
    };
    ASSERT_EQ(exclusive(), 1);
    kill(client, SIGKILL);
    waitpid(client, nullptr, 0);
    // Root may open an exclusive line anyway: the flag itself tells what others would meet (EBUSY).
    EXPECT_TRUE(QTest::qWaitFor([&] { return exclusive() == 0; }, 2000));
    ::close(fd);
    fd = openSlave();
    ASSERT_GE(fd, 0) << strerror(errno);
    send("\xAA");
    EXPECT_EQ(readCount(sim.version().size()), sim.version());
}

TEST(SimulatorProgramFile, RoundTripsRawBytesAndReportsFailures) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("all.kvu");
    KorvuSimulator writer;
    writer.setProgram(allByteValues());
    QString error;
    ASSERT_TRUE(writer.saveProgram(path, &error)) << error.toStdString();
    KorvuSimulator reader;
    ASSERT_TRUE(reader.loadProgram(path, &error)) << error.toStdString();
    EXPECT_EQ(reader.program(), allByteValues());

    EXPECT_FALSE(reader.loadProgram(dir.filePath("missing.kvu"), &error));
    EXPECT_TRUE(error.contains("missing.kvu"));
    EXPECT_EQ(reader.program(), allByteValues());
    error.clear();
    EXPECT_FALSE(writer.saveProgram(dir.path(), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace

// Chatter: a line of text every period, asked or not, with pauses between; with silence it
// answers nothing else.
TEST_F(SimulatorTest, ChatterSendsALineEveryPeriodUnasked) {
    sim.setSilent(true);
    sim.setChatter(200);
    send("\xAA");
    const QByteArray heard = readFor(1100);
    const QByteArray line = KorvuSimulator::chatterLine();
    ASSERT_FALSE(heard.isEmpty());
    EXPECT_EQ(heard, line.repeated(heard.size() / line.size()));
    EXPECT_GE(heard.size() / line.size(), 4);
    EXPECT_LE(heard.size() / line.size(), 6);
    sim.setChatter(0);
    const qsizetype before = readFor(100).size();
    EXPECT_EQ(readFor(500).size(), before);
}
