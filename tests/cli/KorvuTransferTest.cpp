#include "tests/cli/KorvuRunner.h"
#include "tests/support/Calculator.h"

#include <QRegularExpression>
#include <QSerialPort>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

const QByteArray AA("\xAA", 1);
const QByteArray Version = KorvuSimulator::defaultVersion();
// Zero bytes and bytes above 7F travel like any other; the seventh byte is a lone code byte.
const QByteArray Program("\x07\x05\x0E\x00\x80\xFF\x4F", 7);

// A terminal for korvu's stdout: what it prints there can be read back from the master side.
class Terminal {
public:
    Terminal() {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return;
        m_device = QString::fromLocal8Bit(ptsname(m_master));
        // Held open so the master keeps what was written after korvu has gone.
        m_slave = ::open(ptsname(m_master), O_RDWR | O_NOCTTY);
        fcntl(m_master, F_SETFL, O_NONBLOCK);
    }
    ~Terminal() {
        ::close(m_slave);
        ::close(m_master);
    }
    QString device() const { return m_device; }
    QByteArray output() const {
        QByteArray all;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(m_master, buffer, sizeof buffer)) > 0)
            all.append(buffer, n);
        return all;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_device;
};

QStringList readArguments(const Calculator& calculator, const QString& output) {
    return {"read", "--port", calculator.sim.deviceName(), "--baud", "19200", "-o", output};
}

} // namespace

// Runs at once: a calculator that answers, one on a terminal, a silent one, one that sends no
// program and one that sends too much. Each costs the real 1.5 s + 1 s of the window's waits.
TEST(KorvuTransfer, ReadsLikeTheWindowAndTurnsItsNoticesIntoErrors) {
    QTemporaryDir dir;
    Calculator good, onTerminal, silent, empty, tooMuch, farTooMuch;
    for (Calculator* c : {&good, &onTerminal})
        c->sim.setProgram(Program);
    silent.sim.setSilent(true);
    tooMuch.sim.setProgram(QByteArray(200, '\x0E'));
    tooMuch.sim.setExtraReplyBytes(1);
    farTooMuch.sim.setProgram(QByteArray(200, '\x0E'));
    farTooMuch.sim.setExtraReplyBytes(99800); // past what is kept of a reply: still counted
    Terminal terminal;
    ASSERT_FALSE(terminal.device().isEmpty());

    KorvuRun readGood{readArguments(good, dir.filePath("good.kvu"))};
    KorvuRun readOnTerminal{readArguments(onTerminal, dir.filePath("tty.kvu")), terminal.device()};
    KorvuRun readSilent{readArguments(silent, dir.filePath("silent.kvu"))};
    KorvuRun readEmpty{readArguments(empty, dir.filePath("empty.kvu"))};
    KorvuRun readTooMuch{readArguments(tooMuch, dir.filePath("much.kvu"))};
    KorvuRun readFarTooMuch{readArguments(farTooMuch, dir.filePath("far.kvu"))};
    runAll({&readGood, &readOnTerminal, &readSilent, &readEmpty, &readTooMuch, &readFarTooMuch});

    EXPECT_EQ(readGood.exitCode, 0) << readGood.err.toStdString();
    EXPECT_EQ(readGood.out, "Version: " + Version + "\nRead: 3 steps and a lone byte (7 bytes)\n");
    EXPECT_EQ(readGood.err, "korvu: " + good.sim.deviceName() +
                                ": 7 bytes received, an odd count: the last byte is no step\n");
    EXPECT_EQ(contentOf(dir.filePath("good.kvu")), Program);
    EXPECT_EQ(good.sim.received(), AA + "R");

    // On a terminal the status line counts what arrives and is wiped before the results.
    const QByteArray shown = terminal.output();
    EXPECT_EQ(readOnTerminal.exitCode, 0) << readOnTerminal.err.toStdString();
    EXPECT_TRUE(shown.contains("\rconnecting...")) << shown.constData();
    EXPECT_TRUE(shown.contains("\rreceiving... 7 bytes (3 steps)")) << shown.constData();
    EXPECT_TRUE(shown.endsWith("Read: 3 steps and a lone byte (7 bytes)\r\n")) << shown.constData();
    EXPECT_EQ(contentOf(dir.filePath("tty.kvu")), Program);

    const struct {
        const KorvuRun& run;
        const char* file;
        QString message;
        bool versionShown;
    } failures[] = {
        {readSilent, "silent.kvu",
         silent.sim.deviceName() +
             ": the calculator does not answer\n  Is it switched on, its cable in, and does it "
             "run at 19200 baud (--baud)? \"korvu find\" asks every port.",
         false},
        {readEmpty, "empty.kvu",
         empty.sim.deviceName() +
             ": the calculator sent no program\n  It holds none, or it left the link after "
             "Connect: see that it holds one, then read again.",
         true},
        {readTooMuch, "much.kvu",
         tooMuch.sim.deviceName() +
             ": the calculator sent 201 bytes, more than the 200 a program holds\n  Is another "
             "device on this port, or does the calculator run at another baud rate than "
             "19200 (--baud)?",
         true},
        {readFarTooMuch, "far.kvu",
         farTooMuch.sim.deviceName() +
             ": the calculator sent 100000 bytes, more than the 200 a program holds\n  Is another "
             "device on this port, or does the calculator run at another baud rate than "
             "19200 (--baud)?",
         true},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.file);
        EXPECT_EQ(f.run.exitCode, 5);
        EXPECT_EQ(f.run.err.toStdString(), ("korvu: " + f.message + "\n").toStdString());
        EXPECT_EQ(f.run.out, f.versionShown ? "Version: " + Version + "\n" : QByteArray());
        EXPECT_FALSE(QFile::exists(dir.filePath(f.file)));
    }
    EXPECT_EQ(silent.sim.received(), AA);
}

// Two writes at once, each with the waits of Write and of a second Connect and Read: one
// calculator stores what it gets, the other flips every bit of byte 5 as it stores.
TEST(KorvuTransfer, WriteVerifiesByReadingBack) {
    QTemporaryDir dir;
    const QByteArray program("\x07\x05\x0E\x00\x80\xFF\x00\x0A", 8);
    ASSERT_TRUE(writeFile(dir.filePath("prog.kvu"), program));
    Calculator good, faulty;
    faulty.sim.setCorruptStoredByte(5);

    KorvuRun writeGood{{"write", "--port", good.sim.deviceName(), "--flow", "none", "--verify",
                        dir.filePath("prog.kvu")}};
    KorvuRun writeFaulty{
        {"write", "--verify", "--port", faulty.sim.deviceName(), dir.filePath("prog.kvu")}};
    runAll({&writeGood, &writeFaulty});

    EXPECT_EQ(writeGood.exitCode, 0) << writeGood.err.toStdString();
    EXPECT_EQ(writeGood.out, "Version: " + Version +
                                 "\nWritten: 4 steps (8 bytes)\nVerified: 4 steps (8 bytes)\n");
    EXPECT_TRUE(writeGood.err.isEmpty()) << writeGood.err.toStdString();
    EXPECT_EQ(good.sim.program(), program);
    EXPECT_EQ(good.sim.received(), AA + "S" + program + AA + "R");

    EXPECT_EQ(writeFaulty.exitCode, 6);
    EXPECT_EQ(writeFaulty.err.toStdString(),
              "korvu: verify failed: 1 step differs; read back 4 steps (8 bytes)\n"
              "  step 02: expected 80 FF, got 80 00\n");
    EXPECT_EQ(faulty.sim.received(), AA + "S" + program + AA + "R");
}

namespace {

struct TraceEntry {
    qint64 ms;
    QString port;
    bool sent;
    QByteArray bytes;
};

// The trace lines of stderr, neighbours of one direction joined; other lines are left out.
QList<TraceEntry> traceOf(const QString& err) {
    static const QRegularExpression line(
        R"(^ *(\d+) ms  (\S+)  (out|in )  ((?:[0-9A-F]{2} )*[0-9A-F]{2}) *  (.*)$)");
    QList<TraceEntry> entries;
    for (const QString& text : err.split(u'\n')) {
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch())
            continue;
        const QByteArray bytes = QByteArray::fromHex(m.captured(4).toLatin1());
        // The text column shows printable ASCII as it is and anything else as ".".
        QString shown;
        for (const char c : bytes)
            shown += c >= 0x20 && c < 0x7F ? QChar(c) : QChar(u'.');
        EXPECT_EQ(m.captured(5), shown) << text.toStdString();
        const bool sent = m.captured(3) == u"out";
        if (!entries.isEmpty() && entries.last().sent == sent &&
            entries.last().port == m.captured(2))
            entries.last().bytes += bytes;
        else
            entries.append({m.captured(1).toLongLong(), m.captured(2), sent, bytes});
    }
    return entries;
}

} // namespace

// Runs at once, each with the real waits: a traced read to standard output, diffs against the
// calculator, read --verify on a steady and on a changing calculator, a read with software flow
// control and the write of an empty program.
TEST(KorvuTransfer, TracesDiffsAndReadsTwice) {
    QTemporaryDir dir;
    const QByteArray held("\x07\x05\x0E\x00\x80\xFF", 6);
    const QByteArray other("\x07\x05\x0E\x00\x80\x00\x11\x13", 8);
    ASSERT_TRUE(writeFile(dir.filePath("held.kvu"), held));
    ASSERT_TRUE(writeFile(dir.filePath("empty.kvu"), QByteArray()));
    Calculator traced, same, differs, steady, changing, software, empty;
    traced.sim.setProgram(Program);
    for (Calculator* c : {&same, &steady, &changing, &software})
        c->sim.setProgram(held);
    differs.sim.setProgram(other);
    // A line that brings another program the second time.
    int reads = 0;
    QObject::connect(&changing.sim, &KorvuSimulator::commandReceived, [&](quint8 command) {
        if (command == KorvuSimulator::ReadCommand && ++reads == 2)
            changing.sim.setProgram(other);
    });

    const QString heldFile = dir.filePath("held.kvu");
    KorvuRun readTraced{{"read", "--trace", "--port", traced.sim.deviceName(), "-o", "-"}};
    KorvuRun diffSame{{"diff", "--port", same.sim.deviceName(), heldFile}};
    KorvuRun diffDiffers{{"diff", heldFile, "--port", differs.sim.deviceName()}};
    KorvuRun readSteady{
        {"read", "--verify", "--port", steady.sim.deviceName(), "-o", dir.filePath("steady.kvu")}};
    KorvuRun readChanging{{"read", "--verify", "--port", changing.sim.deviceName(), "-o",
                           dir.filePath("changing.kvu")}};
    KorvuRun readSoftware{{"read", "--flow", "Software", "--verify", "--port",
                           software.sim.deviceName(), "-o", dir.filePath("software.kvu")}};
    KorvuRun writeEmpty{
        {"write", "--allow-empty", "--port", empty.sim.deviceName(), dir.filePath("empty.kvu")}};
    runAll({&readTraced, &diffSame, &diffDiffers, &readSteady, &readChanging, &readSoftware,
            &writeEmpty});

    // Program bytes alone on stdout; the reports and every byte of the line on stderr.
    EXPECT_EQ(readTraced.exitCode, 0) << readTraced.err.toStdString();
    EXPECT_EQ(readTraced.out, Program);
    EXPECT_TRUE(readTraced.err.contains("Version: " + Version + "\n"));
    EXPECT_TRUE(readTraced.err.contains("Read: 3 steps and a lone byte (7 bytes)\n"));
    const QList<TraceEntry> trace = traceOf(readTraced.err);
    ASSERT_EQ(trace.size(), 4) << readTraced.err.toStdString();
    const QString port = traced.sim.deviceName();
    const struct {
        bool sent;
        QByteArray bytes;
    } expected[] = {{true, AA}, {false, Version}, {true, "R"}, {false, Program}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(trace[i].port, port);
        EXPECT_EQ(trace[i].sent, expected[i].sent);
        EXPECT_EQ(trace[i].bytes.toHex(' '), expected[i].bytes.toHex(' '));
    }
    // Read goes out after the whole Connect wait; the replies come within their waits.
    EXPECT_GE(trace[2].ms - trace[0].ms, 1500);
    EXPECT_LT(trace[1].ms - trace[0].ms, 1500);
    EXPECT_LT(trace[3].ms - trace[2].ms, 1000);

    EXPECT_EQ(diffSame.exitCode, 0) << diffSame.err.toStdString();
    EXPECT_EQ(diffSame.out, (heldFile + " and the calculator on " + same.sim.deviceName() +
                             " are equal: 3 steps (6 bytes)\n")
                                .toUtf8());
    EXPECT_EQ(same.sim.received(), AA + "R");
    EXPECT_EQ(diffDiffers.exitCode, 6) << diffDiffers.err.toStdString();
    EXPECT_EQ(diffDiffers.out.toStdString(),
              ("02:  80          FF  |  80          00\n03:  (no step)       |  11  X-Y     13\n"
               "2 steps differ: " +
               heldFile + " has 3 steps (6 bytes), the calculator on " + differs.sim.deviceName() +
               " has 4 steps (8 bytes)\n")
                  .toStdString());

    EXPECT_EQ(readSteady.exitCode, 0) << readSteady.err.toStdString();
    EXPECT_EQ(readSteady.out,
              "Version: " + Version + "\nRead: 3 steps (6 bytes)\nVerified: two reads agree\n");
    EXPECT_EQ(contentOf(dir.filePath("steady.kvu")), held);
    EXPECT_EQ(steady.sim.received(), AA + "R" + AA + "R");
    EXPECT_EQ(readChanging.exitCode, 6);
    EXPECT_EQ(readChanging.err.toStdString(),
              "korvu: verify failed: the two reads differ, 2 steps differ; the second read 4 "
              "steps (8 bytes)\n  step 02: expected 80 FF, got 80 00\n"
              "  step 03: expected nothing, got 11 13\n");
    EXPECT_FALSE(QFile::exists(dir.filePath("changing.kvu")));

    EXPECT_EQ(readSoftware.exitCode, 0) << readSoftware.err.toStdString();
    EXPECT_TRUE(readSoftware.err.startsWith(
        "korvu: note: with --flow Software the bytes 11 and 13 cannot arrive"))
        << readSoftware.err.toStdString();
    // Both reads lose the same bytes: their agreeing proves nothing.
    EXPECT_EQ(readSoftware.out, "Version: " + Version +
                                    "\nRead: 3 steps (6 bytes)\nTwo reads agree, but with --flow "
                                    "Software the bytes 11 and 13 cannot arrive: that is no proof "
                                    "of a whole program\n");
    EXPECT_EQ(software.sim.received(), AA + "R" + AA + "R");

    // An empty program is written when asked for, with a notice.
    EXPECT_EQ(writeEmpty.exitCode, 0) << writeEmpty.err.toStdString();
    EXPECT_EQ(writeEmpty.err, "korvu: " + dir.filePath("empty.kvu") +
                                  ": the program is empty; the calculator gets no steps\n");
    EXPECT_EQ(writeEmpty.out, "Version: " + Version + "\nWritten: 0 steps (0 bytes)\n");
    EXPECT_EQ(empty.sim.received(), AA + "S");
}

// Two calculators, a silent one and a port another program holds: one Connect wait for all of
// them, each answer printed, each answering link ended with FF, the held port named and skipped.
TEST(KorvuTransfer, FindsCalculatorsOnAllPortsAtOnce) {
    Calculator first, second, silent, held;
    first.sim.setVersion("KORVU 1.0");
    second.sim.setVersion("KORVU 2.1");
    silent.sim.setSilent(true);
    QSerialPort holder(held.sim.deviceName());
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite)) << holder.errorString().toStdString();

    KorvuRun find{{"find", "--only", "--port", first.sim.deviceName(), "--port",
                   held.sim.deviceName(), "--port", silent.sim.deviceName(), "--port",
                   second.sim.deviceName()}};
    runAll({&find});

    EXPECT_EQ(find.exitCode, 0) << find.err.toStdString();
    EXPECT_EQ(find.out,
              (first.sim.deviceName() + "  KORVU 1.0\n" + second.sim.deviceName() + "  KORVU 2.1\n")
                  .toUtf8());
    // The holder is named by its lock file: this test.
    EXPECT_TRUE(find.err.contains(
        QStringLiteral("korvu: %1: in use by PID %2 (test_cli): end it first; skipped\n"
                       "  Its lock file ")
            .arg(held.sim.deviceName())
            .arg(QCoreApplication::applicationPid())))
        << find.err.toStdString();
    EXPECT_EQ(first.sim.received(), AA + "\xFF");
    EXPECT_EQ(second.sim.received(), AA + "\xFF");
    EXPECT_EQ(silent.sim.received(), AA);
    EXPECT_EQ(held.sim.received(), QByteArray());
    // Asked one after another, three ports would take three waits of 1500 ms.
    EXPECT_LT(find.elapsedMs, 3 * 1500) << find.elapsedMs;
}
