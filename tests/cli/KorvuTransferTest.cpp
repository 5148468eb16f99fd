#include "KorvuRunner.h"
#include "KorvuSimulator.h"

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

struct Calculator {
    KorvuSimulator sim;
    Calculator() { EXPECT_TRUE(sim.openPty()); }
};

QStringList readArguments(const Calculator& calculator, const QString& output) {
    return {"read", "--port", calculator.sim.deviceName(), "--baud", "19200", "-o", output};
}

} // namespace

// Runs at once: a calculator that answers, one on a terminal, a silent one, one that sends no
// program and one that sends too much. Each costs the real 1.5 s + 1 s of the window's waits.
TEST(KorvuTransfer, ReadsLikeTheWindowAndTurnsItsNoticesIntoErrors) {
    QTemporaryDir dir;
    Calculator good, onTerminal, silent, empty, tooMuch;
    for (Calculator* c : {&good, &onTerminal})
        c->sim.setProgram(Program);
    silent.sim.setSilent(true);
    tooMuch.sim.setProgram(QByteArray(200, '\x0E'));
    tooMuch.sim.setExtraReplyBytes(1);
    Terminal terminal;
    ASSERT_FALSE(terminal.device().isEmpty());

    KorvuRun readGood{readArguments(good, dir.filePath("good.kvu"))};
    KorvuRun readOnTerminal{readArguments(onTerminal, dir.filePath("tty.kvu")), terminal.device()};
    KorvuRun readSilent{readArguments(silent, dir.filePath("silent.kvu"))};
    KorvuRun readEmpty{readArguments(empty, dir.filePath("empty.kvu"))};
    KorvuRun readTooMuch{readArguments(tooMuch, dir.filePath("much.kvu"))};
    runAll({&readGood, &readOnTerminal, &readSilent, &readEmpty, &readTooMuch});

    EXPECT_EQ(readGood.exitCode, 0) << readGood.err.toStdString();
    EXPECT_EQ(readGood.out, "Version: " + Version + "\nRead: 3 steps and a lone byte (7 bytes)\n");
    EXPECT_EQ(readFile(dir.filePath("good.kvu")), Program);
    EXPECT_EQ(good.sim.received(), AA + "R");

    // On a terminal the status line counts what arrives and is wiped before the results.
    const QByteArray shown = terminal.output();
    EXPECT_EQ(readOnTerminal.exitCode, 0) << readOnTerminal.err.toStdString();
    EXPECT_TRUE(shown.contains("\rconnecting...")) << shown.constData();
    EXPECT_TRUE(shown.contains("\rreceiving... 7 bytes (3 steps)")) << shown.constData();
    EXPECT_TRUE(shown.endsWith("Read: 3 steps and a lone byte (7 bytes)\r\n")) << shown.constData();
    EXPECT_EQ(readFile(dir.filePath("tty.kvu")), Program);

    const struct {
        const KorvuRun& run;
        const char* file;
        QString message;
        bool versionShown;
    } failures[] = {
        {readSilent, "silent.kvu", "Korvu antwortet nicht!", false},
        {readEmpty, "empty.kvu", "Keine Daten empfangen!", true},
        {readTooMuch, "much.kvu", "Datensatz zu groß: 201 bytes received, the calculator holds 200",
         true},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.file);
        EXPECT_EQ(f.run.exitCode, 5);
        EXPECT_EQ(f.run.err, "korvu: " + f.message + "\n");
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
