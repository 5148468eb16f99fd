#include "tests/cli/KorvuRunner.h"
#include "tests/support/Calculator.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {

const QByteArray AA("\xAA", 1);
const QByteArray FF("\xFF", 1);
// Zero bytes and FF travel like any other.
const QByteArray Program("\x07\x00\xFF\x0E\x80\x00", 6);
const QString Missing = QStringLiteral("/dev/korvu-test-no-such-port");

QString writtenLine(const Calculator& c, bool verified) {
    return c.port() + ": written, 3 steps (6 bytes)" + (verified ? ", verified" : "") +
           "; version " + QString::fromLatin1(c.sim.version()) + "\n";
}

} // namespace

// Runs at once, each port with the real waits of its own transfer: writes to several ports with a
// missing port, a silent calculator and one that stores a byte wrong among them, --all, and a
// file that is refused before any port is touched.
TEST(KorvuMultiPort, WritesEveryPortAtOnceAndExitsAsTheFirstThatFailed) {
    QTemporaryDir dir;
    const QString file = dir.filePath("prog.kvu");
    ASSERT_TRUE(writeFile(file, Program));
    const QString tooLarge = dir.filePath("large.kvu");
    ASSERT_TRUE(writeFile(tooLarge, QByteArray(201, '\x0E')));
    Calculator good[7], faulty[2], silent[4];
    for (int i = 0; i < 7; ++i)
        good[i].sim.setVersion("KORVU 1." + QByteArray::number(i));
    for (Calculator& c : faulty)
        c.sim.setCorruptStoredByte(2);
    for (Calculator& c : silent)
        c.sim.setSilent(true);

    struct Case {
        const char* name;
        KorvuRun run;
        int exitCode;
        QString out;
        QStringList errParts;
    } cases[] = {
        {"verify; the missing port fails first",
         KorvuRun({"write", "--verify", "--port", good[0].port(), "--port", Missing, "--port",
                   silent[0].port(), "--port", good[1].port(), "--port", faulty[0].port(), file}),
         4,
         writtenLine(good[0], true) + writtenLine(good[1], true),
         {"korvu: " + Missing + ": cannot open: no such port\n",
          "korvu: " + silent[0].port() + ": the calculator does not answer\n  Is it switched on",
          "korvu: " + faulty[0].port() +
              ": verify failed: 1 step differs; read back 3 steps (6 bytes)\n"
              "  step 01: expected FF 0E, got 00 0E\n"}},
        {"the silent calculator fails first",
         KorvuRun({"write", "--port", silent[1].port(), "--port", good[2].port(), "--port", Missing,
                   "--port", faulty[1].port(), file}),
         5,
         writtenLine(good[2], false) + writtenLine(faulty[1], false),
         {"korvu: " + silent[1].port() + ": the calculator does not answer\n  Is it switched on",
          "korvu: " + Missing + ": cannot open: no such port\n"}},
        {"--all skips the silent calculator",
         KorvuRun({"write", "--all", "--only", "--verify", "--port", good[3].port(), "--port",
                   silent[2].port(), "--port", good[4].port(), file}),
         0,
         writtenLine(good[3], true) + writtenLine(good[4], true),
         {"korvu: no answer on ", silent[2].port(), "; skipped\n"}},
        {"--all where no calculator answers",
         KorvuRun({"write", "--all", "--only", "--port", silent[3].port(), file}),
         5,
         {},
         {"korvu: no calculator answered ("}},
        {"a port named twice",
         KorvuRun({"write", "--port", Missing, "--port", Missing, file}),
         2,
         {},
         {"korvu: port '" + Missing + "' is named twice\n"}},
        {"a file too large touches no port",
         KorvuRun({"write", "--port", good[5].port(), "--port", good[6].port(), tooLarge}),
         7,
         {},
         {"korvu: " + tooLarge + ": program too large: 201 bytes, the calculator holds 200\n"}},
    };
    QList<KorvuRun*> runs;
    for (Case& c : cases)
        runs << &c.run;
    runAll(runs);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run.exitCode, c.exitCode) << c.run.err.toStdString();
        EXPECT_EQ(QString::fromUtf8(c.run.out).toStdString(), c.out.toStdString());
        for (const QString& part : c.errParts)
            EXPECT_TRUE(c.run.err.contains(part)) << part.toStdString() << c.run.err.toStdString();
    }

    // A port that failed stopped no other: each calculator got the whole program.
    const QByteArray writeAndReadBack = AA + "S" + Program + AA + "R";
    const struct {
        const char* name;
        const Calculator& line;
        QByteArray received;
        QByteArray stored;
    } lines[] = {
        {"good 0", good[0], writeAndReadBack, Program},
        {"good 1", good[1], writeAndReadBack, Program},
        {"faulty 0", faulty[0], writeAndReadBack, QByteArray("\x07\x00\x00\x0E\x80\x00", 6)},
        {"silent 0", silent[0], AA, {}},
        {"good 2", good[2], AA + "S" + Program, Program},
        {"faulty 1", faulty[1], AA + "S" + Program, QByteArray("\x07\x00\x00\x0E\x80\x00", 6)},
        {"silent 1", silent[1], AA, {}},
        {"good 3, asked first", good[3], AA + FF + writeAndReadBack, Program},
        {"good 4, asked first", good[4], AA + FF + writeAndReadBack, Program},
        {"silent 2, only asked", silent[2], AA, {}},
        {"silent 3, only asked", silent[3], AA, {}},
        {"good 5, untouched", good[5], {}, {}},
        {"good 6, untouched", good[6], {}, {}},
    };
    for (const auto& l : lines) {
        SCOPED_TRACE(l.name);
        EXPECT_EQ(l.line.sim.received().toHex(' '), l.received.toHex(' '));
        EXPECT_EQ(l.line.sim.program().toHex(' '), l.stored.toHex(' '));
    }
    // One after another, the three ports of --all --verify would take three times as long.
    EXPECT_LT(cases[2].run.elapsedMs, 2 * 6000) << cases[2].run.elapsedMs;
}

namespace {

// "pts_N": the name below /dev of the port /dev/pts/N, as backup names its files.
QString portPart(const Calculator& c) {
    return c.port().mid(5).replace(u'/', u'_');
}

// "pts_N-VERSION-YYYYmmdd-HHMMSS.kvu" for the port /dev/pts/N.
QString backupName(const Calculator& c, const QString& version, const QDateTime& at) {
    return portPart(c) + "-" + version + "-" + at.toString(QStringLiteral("yyyyMMdd-HHmmss")) +
           ".kvu";
}

} // namespace

// Runs at once: a backup of two calculators and a silent one, a backup where the name is taken
// already, and folders that cannot take the files.
TEST(KorvuMultiPort, BacksUpEveryCalculatorThatAnswersIntoNewFiles) {
    QTemporaryDir dir;
    const QString all = dir.filePath("all"), taken = dir.filePath("taken");
    ASSERT_TRUE(QDir().mkpath(all) && QDir().mkpath(taken));
    ASSERT_TRUE(writeFile(dir.filePath("file"), "a file"));
    Calculator first, odd, silent, heldName, beside, unasked[3], sameName[2];
    first.sim.setProgram(Program);
    // Blanks around are dropped, a slash, a tab and a star become "_", and 32 characters stay.
    odd.sim.setVersion(" K/2\t*" + QByteArray(40, 'x') + " \r\n");
    odd.sim.setProgram(QByteArray("\x07\x00\xFF\x0E\x80\x00\x4F", 7));
    silent.sim.setSilent(true);
    heldName.sim.setProgram(Program);
    beside.sim.setVersion("KORVU 2.0");
    beside.sim.setProgram("\x80\xFF");
    unasked[2].sim.setSilent(true);
    for (Calculator& c : sameName)
        c.sim.setProgram(Program);
    // The name the held calculator's backup would take at any second of the run is there.
    const QDateTime start = QDateTime::currentDateTime();
    QStringList older;
    for (int s = -2; s < 40; ++s) {
        older << taken + "/" + backupName(heldName, "KORVU_1.0", start.addSecs(s));
        ASSERT_TRUE(writeFile(older.last(), "an older backup"));
    }

    KorvuRun backupAll{{"backup", "--only", "--dir", all, "--port", first.port(), "--port",
                        silent.port(), "--port", odd.port()}};
    KorvuRun backupTaken{{"backup", "--only", "--port", heldName.port(), "--dir", taken + "/",
                          "--port", beside.port()}};
    // Two ports of one last name, links in two folders, are two backups.
    const QString same = dir.filePath("same");
    ASSERT_TRUE(QDir().mkpath(same) && QDir().mkpath(dir.filePath("a")) &&
                QDir().mkpath(dir.filePath("b")));
    ASSERT_TRUE(QFile::link(sameName[0].port(), dir.filePath("a/calc")) &&
                QFile::link(sameName[1].port(), dir.filePath("b/calc")));
    KorvuRun backupSameName{{"backup", "--only", "--dir", same, "--port", dir.filePath("a/calc"),
                             "--port", dir.filePath("b/calc")}};
    KorvuRun noFolder{
        {"backup", "--only", "--dir", dir.filePath("none"), "--port", unasked[0].port()}};
    KorvuRun notAFolder{
        {"backup", "--only", "--dir", dir.filePath("file"), "--port", unasked[1].port()}};
    KorvuRun noneAnswers{{"backup", "--only", "--dir", all, "--port", unasked[2].port()}};
    runAll({&backupAll, &backupTaken, &backupSameName, &noFolder, &notAFolder, &noneAnswers});

    EXPECT_EQ(backupAll.exitCode, 0) << backupAll.err.toStdString();
    const QStringList lines = QString::fromUtf8(backupAll.out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << backupAll.out.constData();
    const struct {
        const Calculator& line;
        QString version;
        QString size;
        QByteArray program;
    } saved[] = {
        {first, "KORVU_1.0", "3 steps (6 bytes)", Program},
        {odd, "K_2__" + QString(27, u'x'), "3 steps and a lone byte (7 bytes)", odd.sim.program()},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QRegularExpression line(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(saved[i].line.port() + ": saved " + saved[i].size + " as " +
                                       all + "/" + portPart(saved[i].line) + "-" +
                                       saved[i].version + "-") +
            "[0-9]{8}-[0-9]{6}\\.kvu"));
        ASSERT_TRUE(line.match(lines[i]).hasMatch()) << lines[i].toStdString();
        EXPECT_EQ(contentOf(lines[i].section(" as ", 1)), saved[i].program);
    }
    EXPECT_EQ(QDir(all).entryList(QDir::Files).size(), 2);
    EXPECT_TRUE(backupAll.err.contains("korvu: no answer on ")) << backupAll.err.toStdString();
    EXPECT_TRUE(backupAll.err.contains(silent.port() + "; skipped\n") ||
                backupAll.err.contains(silent.port() + ", "))
        << backupAll.err.toStdString();
    EXPECT_TRUE(backupAll.err.contains("korvu: " + odd.port() +
                                       ": 7 bytes received, an odd count: the last byte is no "
                                       "step\n"))
        << backupAll.err.toStdString();
    EXPECT_EQ(first.sim.received(), AA + FF + AA + "R");
    EXPECT_EQ(silent.sim.received(), AA);

    // The older backup stays as it was; the other calculator is saved all the same.
    EXPECT_EQ(backupTaken.exitCode, 3) << backupTaken.err.toStdString();
    EXPECT_TRUE(backupTaken.err.contains(
        QRegularExpression("korvu: " + QRegularExpression::escape(heldName.port()) + ": " +
                           QRegularExpression::escape(taken) +
                           "/[^ ]+\\.kvu: a file of that name is there already; it is left as it "
                           "is and this program is not saved\n")))
        << backupTaken.err.toStdString();
    EXPECT_TRUE(backupTaken.out.startsWith((beside.port() + ": saved 1 step (2 bytes) as " + taken +
                                            "/" + portPart(beside) + "-KORVU_2.0-")
                                               .toUtf8()))
        << backupTaken.out.constData();
    for (const QString& path : older)
        EXPECT_EQ(contentOf(path), "an older backup") << path.toStdString();
    EXPECT_EQ(QDir(taken).entryList(QDir::Files).size(), older.size() + 1);

    EXPECT_EQ(backupSameName.exitCode, 0) << backupSameName.err.toStdString();
    EXPECT_EQ(QDir(same).entryList(QDir::Files).size(), 2) << backupSameName.out.constData();

    // A folder that cannot take the files is refused before any port is asked.
    const struct {
        const KorvuRun& run;
        QString message;
    } refused[] = {
        {noFolder, dir.filePath("none") + ": no such folder"},
        {notAFolder, dir.filePath("file") + ": is no folder"},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(r.run.exitCode, 3) << r.run.err.toStdString();
        EXPECT_EQ(r.run.err, "korvu: " + r.message + "\n");
    }
    EXPECT_EQ(unasked[0].sim.received(), QByteArray());
    EXPECT_EQ(unasked[1].sim.received(), QByteArray());
    EXPECT_EQ(noneAnswers.exitCode, 5) << noneAnswers.err.toStdString();
    EXPECT_TRUE(noneAnswers.err.contains("korvu: no calculator answered ("))
        << noneAnswers.err.toStdString();
}

// Runs at once: a calculator whose program the newest backup of its port holds already, one
// whose newest backup differs (an older one is the same), and one like the first with --always.
// "Newest" is the time in the name: the files here are written newest name first.
TEST(KorvuMultiPort, BackupWritesNoFileWhereTheNewestBackupHoldsTheProgram) {
    QTemporaryDir dir;
    Calculator unchanged, changed, always;
    for (Calculator* c : {&unchanged, &changed, &always})
        c->sim.setProgram(Program);
    const QByteArray other("\x0E\x00", 2);
    struct Folder {
        const Calculator& line;
        QString path;
        QByteArray newest, older; // the newest backup's program, an older one's
    };
    const Folder folders[] = {
        {unchanged, dir.filePath("unchanged"), Program, other},
        {changed, dir.filePath("changed"), other, Program},
        {always, dir.filePath("always"), Program, other},
    };
    const QDateTime newestTime(QDate(2026, 3, 1), QTime(12, 0, 5));
    for (const Folder& f : folders) {
        ASSERT_TRUE(QDir().mkpath(f.path));
        ASSERT_TRUE(
            writeFile(f.path + "/" + backupName(f.line, "KORVU_1.0", newestTime), f.newest));
        ASSERT_TRUE(writeFile(
            f.path + "/" + backupName(f.line, "KORVU_0.9", newestTime.addDays(-9)), f.older));
        // Another port's newer backup is none of this port's.
        ASSERT_TRUE(
            writeFile(f.path + "/" + portPart(f.line) + "0-KORVU_1.0-20261231-235959.kvu", other));
        // Nor is that of a port whose name goes on after this one's with "-", though it holds
        // this port's program.
        ASSERT_TRUE(writeFile(f.path + "/" + portPart(f.line) + "-y-KORVU_1.0-20261231-235959.kvu",
                              Program));
    }
    KorvuRun runs[] = {
        KorvuRun{{"backup", "--only", "--dir", folders[0].path, "--port", unchanged.port()}},
        KorvuRun{{"backup", "--only", "--dir", folders[1].path, "--port", changed.port()}},
        KorvuRun{
            {"backup", "--only", "--always", "--dir", folders[2].path, "--port", always.port()}},
    };
    runAll({&runs[0], &runs[1], &runs[2]});

    for (const KorvuRun& run : runs)
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(runs[0].out, (unchanged.port() + ": unchanged since " + folders[0].path + "/" +
                            backupName(unchanged, "KORVU_1.0", newestTime) + "\n")
                               .toUtf8());
    EXPECT_EQ(QDir(folders[0].path).entryList(QDir::Files).size(), 4);
    for (int i : {1, 2}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(runs[i].out.startsWith((folders[i].line.port() +
                                            ": saved 3 steps (6 bytes) as " + folders[i].path +
                                            "/" + portPart(folders[i].line) + "-KORVU_1.0-")
                                               .toUtf8()))
            << runs[i].out.constData();
        EXPECT_EQ(QDir(folders[i].path).entryList(QDir::Files).size(), 5);
    }
}

// Runs at once: a stop in the Connect wait, once all three ports have sent theirs (so each holds
// its lock), and one right after the first "S". Every port is closed, with its settings and lock
// given back; a program already on its way is sent in full first, and no port begins one after the
// stop.
TEST(KorvuMultiPort, AStopClosesEveryPort) {
    QTemporaryDir dir;
    const QString file = dir.filePath("prog.kvu");
    ASSERT_TRUE(writeFile(file, Program));
    Calculator atConnect[3], atWrite[3];
    const auto portsOf = [](Calculator(&calculators)[3]) {
        QStringList arguments{"write"};
        for (const Calculator& c : calculators)
            arguments << "--port" << c.port();
        return arguments;
    };
    KorvuRun stopConnect(portsOf(atConnect) << file);
    KorvuRun stopWrite(portsOf(atWrite) << file);

    struct Stop {
        Calculator (&lines)[3];
        quint8 command;
        KorvuRun& run;
        int signal;
        const char* name;
        int heardBeforeStop; // the stop follows the command from this many of the first ports
        int heard = 0;
        termios before[3]{};
        QString locks[3]{};
        qint64 sentAtMs = -1;
    };
    Stop stops[] = {
        {atConnect, KorvuSimulator::ConnectCommand, stopConnect, SIGINT, "SIGINT", 3},
        {atWrite, KorvuSimulator::WriteCommand, stopWrite, SIGTERM, "SIGTERM", 1},
    };
    QElapsedTimer clock;
    for (Stop& s : stops) {
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(tcgetattr(s.lines[i].sim.ptySlaveDescriptor(), &s.before[i]), 0);
        const auto onCommand = [&s, &clock](quint8 c) {
            if (c != s.command || s.sentAtMs >= 0 || ++s.heard < s.heardBeforeStop)
                return;
            for (int i = 0; i < 3; ++i)
                s.locks[i] = lockFileOf(s.lines[i].port());
            ASSERT_GT(s.run.pid, 0);
            ::kill(pid_t(s.run.pid), s.signal);
            s.sentAtMs = clock.elapsed();
        };
        for (int i = 0; i < s.heardBeforeStop; ++i)
            QObject::connect(&s.lines[i].sim, &KorvuSimulator::commandReceived, onCommand);
    }
    clock.start();
    runAll({&stopConnect, &stopWrite});

    for (const Stop& s : stops) {
        SCOPED_TRACE(s.name);
        ASSERT_GE(s.sentAtMs, 0);
        EXPECT_EQ(s.run.exitCode, 128 + s.signal) << s.run.err.toStdString();
        EXPECT_TRUE(s.run.err.endsWith(QStringLiteral("korvu: stopped by %1\n").arg(s.name)))
            << s.run.err.toStdString();
        EXPECT_TRUE(s.run.out.isEmpty()) << s.run.out.constData();
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(s.locks[i].isEmpty()) << i;
            EXPECT_FALSE(QFile::exists(s.locks[i])) << s.locks[i].toStdString();
            termios after{};
            ASSERT_EQ(tcgetattr(s.lines[i].sim.ptySlaveDescriptor(), &after), 0);
            EXPECT_TRUE(sameLine(s.before[i], after)) << i;
        }
    }
    // The Connect waits are not sat out, and no program was begun.
    EXPECT_LT(stopConnect.elapsedMs - stops[0].sentAtMs, 1000);
    for (const Calculator& c : atConnect)
        EXPECT_EQ(c.sim.received(), AA);
    // After an "S", the whole program; a port that had not sent its "S" sends none.
    EXPECT_TRUE(stopWrite.err.startsWith("korvu: SIGTERM: sending the program first"))
        << stopWrite.err.toStdString();
    for (const Calculator& c : atWrite) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return c.sim.received() == AA || c.sim.program() == Program; }, 3000))
            << c.sim.received().toHex(' ').constData();
        EXPECT_TRUE(c.sim.received() == AA || c.sim.received() == AA + "S" + Program)
            << c.sim.received().toHex(' ').constData();
    }
    EXPECT_EQ(atWrite[0].sim.program(), Program);
}
