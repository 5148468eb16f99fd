#include "tests/cli/KorvuRunner.h"
#include "tests/support/Calculator.h"
#include "tests/support/TestValues.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <termios.h>
#include <vector>

namespace {

const QByteArray AA("\xAA", 1);
const QByteArray FF("\xFF", 1);
const QByteArray Program("\x07\x05\x0E\x00\x80\xFF", 6);
const QString EchoMessage = QStringLiteral(
    "the line echoes what is sent: no calculator (a loopback cable or an echoing adapter?)");
const QString GarbleMessage = QStringLiteral("not a calculator's answer (is the baud rate right?)");

} // namespace

// Runs at once, each with the real Connect wait: a loopback cable and an echoing adapter in front
// of a calculator are no calculator to read from, write to or compare with, and neither is a
// line whose answer is no text. find prints only what may be a calculator's version, escaped and
// cut short, and a port whose output is held back costs it no more than the one shared wait.
TEST(KorvuLine, TakesNoEchoOrGarbleForACalculator) {
    QTemporaryDir dir;
    const QString file = dir.filePath("prog.kvu");
    ASSERT_TRUE(writeFile(file, Program));
    Calculator loopback, adapter, garbler, writeLoopback, good, chatty, flood, held[3];
    for (Calculator* c : {&loopback, &writeLoopback}) {
        c->sim.setEcho(true);
        c->sim.setSilent(true);
    }
    adapter.sim.setEcho(true);
    adapter.sim.setProgram(Program);
    // What a calculator's version looks like on a line at the wrong rate.
    garbler.sim.setVersion(QByteArray("\xF8\x80\x00\xFE\x9C", 5));
    garbler.sim.setProgram(Program);
    chatty.sim.setVersion("KORVU\t" + QByteArray("0123456789").repeated(10));
    QByteArray junk(5 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 131 + i / 251) & 0xFF);
    flood.sim.setVersion(junk);
    // Exactly 65536 bytes: a count that wraps at 65536 would take the line for a silent one.
    Calculator wraps;
    wraps.sim.setVersion(junk.left(65536));
    // Output stopped as by an XOFF: the byte AA cannot leave these ports.
    for (Calculator& c : held)
        ASSERT_EQ(tcflow(c.sim.ptySlaveDescriptor(), TCOOFF), 0);

    KorvuRun readLoopback{{"read", "--verify", "--port", loopback.port(), "-o", dir.filePath("a")}};
    KorvuRun diffAdapter{{"diff", "--port", adapter.port(), file}};
    KorvuRun readGarbler{{"read", "--port", garbler.port(), "-o", dir.filePath("b")}};
    KorvuRun writeToLoopback{{"write", "--port", writeLoopback.port(), file}};
    KorvuRun find{{"find",          "--only",       "--port",       good.port(),  "--port",
                   loopback.port(), "--port",       held[0].port(), "--port",     chatty.port(),
                   "--port",        held[1].port(), "--port",       flood.port(), "--port",
                   held[2].port(),  "--port",       garbler.port(), "--port",     wraps.port()}};
    // find asks loopback and garbler while the others have done with them.
    runAll({&readLoopback, &diffAdapter, &readGarbler, &writeToLoopback});
    for (Calculator* c : {&loopback, &garbler})
        c->sim.clearReceived();
    runAll({&find});

    const struct {
        const char* name;
        const KorvuRun& run;
        const Calculator& line;
        QString message;
    } refused[] = {
        {"read --verify on a loopback", readLoopback, loopback, EchoMessage},
        {"diff on an echoing adapter", diffAdapter, adapter, EchoMessage},
        {"read at the wrong rate", readGarbler, garbler, GarbleMessage},
        {"write on a loopback", writeToLoopback, writeLoopback, EchoMessage},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.run.exitCode, 5);
        EXPECT_EQ(r.run.err, "korvu: " + r.line.port() + ": " + r.message + "\n");
        EXPECT_TRUE(r.run.out.isEmpty()) << r.run.out.constData();
    }
    // Nothing stored, nothing sent after the Connect byte.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files) == QStringList{"prog.kvu"});
    EXPECT_EQ(writeLoopback.sim.received(), AA);
    EXPECT_EQ(adapter.sim.received(), AA);

    EXPECT_EQ(find.exitCode, 0) << find.err.toStdString();
    // 64 characters: the tab escaped, 52 digits, "...".
    const QByteArray shownChatty = "KORVU\\x09" + QByteArray("0123456789").repeated(6).left(52);
    EXPECT_EQ(find.out, good.port().toUtf8() + "  KORVU 1.0\n" + chatty.port().toUtf8() + "  " +
                            shownChatty + "...\n");
    for (const QString& line :
         {loopback.port() + ": " + EchoMessage, flood.port() + ": " + GarbleMessage,
          wraps.port() + ": " + GarbleMessage, garbler.port() + ": " + GarbleMessage,
          held[0].port() + ": sending failed: timed out; skipped",
          held[1].port() + ": sending failed: timed out; skipped",
          held[2].port() + ": sending failed: timed out; skipped"})
        EXPECT_TRUE(find.err.contains("korvu: " + line + "\n")) << line.toStdString() << "\n"
                                                                << find.err.toStdString();
    // Only the answering links are ended.
    EXPECT_EQ(good.sim.received(), AA + FF);
    EXPECT_EQ(chatty.sim.received(), AA + FF);
    EXPECT_EQ(loopback.sim.received(), AA);
    EXPECT_EQ(garbler.sim.received(), AA);
    EXPECT_EQ(wraps.sim.received(), AA);
    for (const Calculator& c : held)
        EXPECT_EQ(c.sim.received(), QByteArray());
    // One after another, the three held ports would add their write limits of 1100 ms each to
    // the one wait: 4800 ms at the least. The rest is left to a busy machine.
    EXPECT_LT(find.elapsedMs, 1500 + 3 * 1100) << find.elapsedMs;
}

// A device that talks without being asked (here a GPS-like line every 400 ms) is no calculator:
// read, write and diff refuse it with exit 5 and store or send nothing after the Connect byte;
// find does not list it. One that also answers is no calculator either.
TEST(KorvuLine, TakesNoLineThatTalksUnaskedForACalculator) {
    QTemporaryDir dir;
    const QString file = dir.filePath("prog.kvu");
    ASSERT_TRUE(writeFile(file, Program));
    Calculator gps[3], modem, good;
    for (Calculator& c : gps) {
        c.sim.setSilent(true);
        c.sim.setChatter(400);
    }
    modem.sim.setProgram(Program);
    modem.sim.setChatter(400);
    const QString Message =
        QStringLiteral("the line sends without being asked: no calculator (a GPS, a modem?)");
    KorvuRun read{{"read", "--port", gps[0].port(), "-o", dir.filePath("a")}};
    KorvuRun write{{"write", "--port", gps[1].port(), file}};
    KorvuRun readModem{{"read", "--port", modem.port(), "-o", dir.filePath("b")}};
    KorvuRun find{{"find", "--only", "--port", good.port(), "--port", gps[2].port()}};
    runAll({&read, &write, &readModem, &find});

    const struct {
        const char* name;
        const KorvuRun& run;
        const Calculator& line;
    } refused[] = {
        {"read", read, gps[0]},
        {"write", write, gps[1]},
        {"read from one that answers too", readModem, modem},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.run.exitCode, 5);
        EXPECT_EQ(r.run.err, "korvu: " + r.line.port() + ": " + Message + "\n");
        EXPECT_TRUE(r.run.out.isEmpty()) << r.run.out.constData();
        EXPECT_EQ(r.line.sim.received(), AA);
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files) == QStringList{"prog.kvu"});
    EXPECT_EQ(find.exitCode, 0) << find.err.toStdString();
    EXPECT_EQ(find.out, good.port().toUtf8() + "  KORVU 1.0\n");
    EXPECT_TRUE(find.err.contains("korvu: " + gps[2].port() + ": " + Message + "\n"))
        << find.err.toStdString();
    EXPECT_EQ(gps[2].sim.received(), AA);
}

// A stop while the calculator stores a program it has in full: the write is done, and korvu
// says so with exit 0; where a verify was still to come, the stop ends korvu as any stop does.
TEST(KorvuLine, AStopWhileTheCalculatorStoresTheWholeProgramEndsAsWritten) {
    QTemporaryDir dir;
    const QString file = dir.filePath("prog.kvu");
    ASSERT_TRUE(writeFile(file, Program));
    const struct {
        QStringList options;
        int exitCode;
        QString err;
    } cases[] = {
        {{}, 0, "korvu: SIGTERM: the program was written: the calculator has all of it\n"},
        {{"--verify"}, 128 + SIGTERM, "korvu: stopped by SIGTERM\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        Calculator calculator;
        KorvuRun write{QStringList{"write", "--port", calculator.port(), file} + c.options};
        bool sent = false;
        QObject::connect(&calculator.sim, &KorvuSimulator::programStored, [&] {
            ASSERT_GT(write.pid, 0);
            sent = ::kill(pid_t(write.pid), SIGTERM) == 0;
        });
        runAll({&write});
        ASSERT_TRUE(sent);
        EXPECT_EQ(write.exitCode, c.exitCode) << write.err.toStdString();
        EXPECT_EQ(write.err, c.err);
        EXPECT_EQ(calculator.sim.program(), Program);
    }
}

// Runs at once: a stop signal in the Connect wait, in the Read wait and right after "S", and a
// reader of the program that has gone. Each stopped transfer gives the line its settings and
// lock back, leaves the output as it was and exits with 128 + the signal; a program the
// calculator has been told to expect is sent in full first.
TEST(KorvuLine, EndsCleanlyOnStopSignals) {
    QTemporaryDir dir;
    const QString kept = dir.filePath("kept.kvu");
    ASSERT_TRUE(writeFile(kept, "an older program"));
    const QString fresh = dir.filePath("fresh.kvu");
    const QString file = dir.filePath("prog.kvu");
    ASSERT_TRUE(writeFile(file, Program));
    Calculator atConnect, atRead, onHangUp, atWrite, toPipe;
    for (Calculator* c : {&atConnect, &atRead, &onHangUp, &toPipe})
        c->sim.setProgram(Program);
    atWrite.sim.setProgram("old");

    KorvuRun readInt{
        {"read", "--port", atConnect.port(), "--baud", "2400", "--flow", "Hardware", "-o", kept}};
    KorvuRun readTerm{{"read", "--port", atRead.port(), "--flow", "Software", "-o", fresh}};
    KorvuRun readHup{{"read", "--port", onHangUp.port(), "-o", "-"}};
    KorvuRun writeInt{{"write", "--port", atWrite.port(), file}};
    KorvuRun pipe({});
    pipe.shellScript = QStringLiteral("{ \"$KORVU\" read --port '%1' -o -; echo \"exit $?\" >&2; "
                                      "} | true")
                           .arg(toPipe.port());

    struct Stop {
        Calculator& line;
        quint8 command;
        KorvuRun& run;
        int signal;
        const char* name;
        termios before{};
        QString lock{};
        qint64 sentAtMs = -1;
    };
    Stop stops[] = {
        {atConnect, KorvuSimulator::ConnectCommand, readInt, SIGINT, "SIGINT"},
        {atRead, KorvuSimulator::ReadCommand, readTerm, SIGTERM, "SIGTERM"},
        {onHangUp, KorvuSimulator::ConnectCommand, readHup, SIGHUP, "SIGHUP"},
        {atWrite, KorvuSimulator::WriteCommand, writeInt, SIGINT, "SIGINT"},
    };
    QElapsedTimer clock;
    for (Stop& s : stops) {
        ASSERT_EQ(tcgetattr(s.line.sim.ptySlaveDescriptor(), &s.before), 0);
        QObject::connect(&s.line.sim, &KorvuSimulator::commandReceived, [&s, &clock](quint8 c) {
            if (c != s.command || s.sentAtMs >= 0)
                return;
            s.lock = lockFileOf(s.line.port());
            // Never 0, which would be this test's own process group.
            ASSERT_GT(s.run.pid, 0);
            ::kill(pid_t(s.run.pid), s.signal);
            s.sentAtMs = clock.elapsed();
        });
    }
    clock.start();
    runAll({&readInt, &readTerm, &readHup, &writeInt, &pipe});

    for (const Stop& s : stops) {
        SCOPED_TRACE(s.run.arguments.join(' ').toStdString());
        ASSERT_GE(s.sentAtMs, 0);
        EXPECT_EQ(s.run.exitCode, 128 + s.signal) << s.run.err.toStdString();
        EXPECT_TRUE(s.run.err.endsWith(QStringLiteral("korvu: stopped by %1\n").arg(s.name)))
            << s.run.err.toStdString();
        EXPECT_FALSE(s.lock.isEmpty());
        EXPECT_FALSE(QFile::exists(s.lock)) << s.lock.toStdString();
        termios after{};
        ASSERT_EQ(tcgetattr(s.line.sim.ptySlaveDescriptor(), &after), 0);
        EXPECT_TRUE(sameLine(s.before, after));
    }
    // A stop in the Connect wait does not sit it out.
    EXPECT_LT(readInt.elapsedMs - stops[0].sentAtMs, 1000);
    EXPECT_EQ(contentOf(kept), "an older program");
    EXPECT_TRUE(readInt.out.isEmpty()) << readInt.out.constData();
    EXPECT_EQ(atConnect.sim.received(), AA);
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_EQ(atRead.sim.received(), AA + "R");
    EXPECT_TRUE(readHup.out.isEmpty()) << readHup.out.constData();

    // After "S" the whole program goes out, then korvu ends without the storing wait.
    EXPECT_EQ(writeInt.err, "korvu: SIGINT: sending the program first, so that the calculator "
                            "does not keep an empty one (at most 1007 ms)\n"
                            "korvu: stopped by SIGINT\n");
    EXPECT_LT(writeInt.elapsedMs - stops[3].sentAtMs, 1900);
    EXPECT_TRUE(QTest::qWaitFor([&] { return atWrite.sim.program() == Program; }, 2000));
    EXPECT_EQ(atWrite.sim.received(), AA + "S" + Program);

    // A reader that has gone is an output error, not a kill.
    EXPECT_TRUE(pipe.err.endsWith("korvu: standard output: the reader has gone\nexit 3\n"))
        << pipe.err.toStdString();
}

// A calculator that takes every byte half a second late, on a device of which korvu's port is
// the last handle: a stop during Write's wait, and one right after the program has gone, end
// korvu with the whole program in the calculator.
TEST(KorvuLine, AStopDuringOrRightAfterWritesSendLeavesTheWholeProgramForALateReader) {
    QTemporaryDir dir;
    const QString file = dir.filePath("prog.kvu");
    const QByteArray program = allByteValues(0, 199);
    ASSERT_TRUE(writeFile(file, program));
    const struct {
        const char* name;
        int signal;
        int afterSeenMs; // after the late reader has seen "S", itself 500 ms late
        QList<int> exitCodes;
    } cases[] = {
        {"during the wait", SIGINT, 0, {128 + SIGINT}},
        {"right after the send", SIGTERM, 600, {0, 128 + SIGTERM}},
    };
    std::vector<std::unique_ptr<KorvuSimulator>> lines;
    std::vector<std::unique_ptr<KorvuRun>> writes;
    for (const auto& c : cases) {
        auto& line = lines.emplace_back(std::make_unique<KorvuSimulator>());
        line->setReadLate(500);
        ASSERT_TRUE(line->openPty());
        auto& write = writes.emplace_back(
            std::make_unique<KorvuRun>(QStringList{"write", "--port", line->deviceName(), file}));
        KorvuRun* run = write.get();
        QObject::connect(line.get(), &KorvuSimulator::commandReceived, [run, &c](quint8 command) {
            if (command != KorvuSimulator::WriteCommand)
                return;
            ASSERT_GT(run->pid, 0);
            QTimer::singleShot(c.afterSeenMs, [run, &c] { ::kill(pid_t(run->pid), c.signal); });
        });
    }
    runAll({writes[0].get(), writes[1].get()});
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_TRUE(cases[i].exitCodes.contains(writes[i]->exitCode))
            << writes[i]->exitCode << " " << writes[i]->err.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return lines[i]->program() == program; }, 3000))
            << lines[i]->program().size();
        EXPECT_EQ(lines[i]->received(), AA + "S" + program);
    }
}
