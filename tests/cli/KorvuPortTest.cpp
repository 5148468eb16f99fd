#include "tests/cli/KorvuRunner.h"
#include "tests/support/Calculator.h"
#include "tests/support/Processes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs korvu as a user without privileges: "nobody" where the tests run as root (which may open
// anything), the user itself otherwise.
KorvuRun runUnprivileged(const QString& arguments) {
    const QString prefix =
        ::geteuid() == 0 ? QStringLiteral("setpriv --reuid=65534 --regid=65534 --clear-groups ")
                         : QString();
    return runShell(prefix + QStringLiteral("\"$KORVU\" ") + arguments);
}

void setMode(const QString& path, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << strerror(errno);
}

// A folder anyone may write into, for outputs of korvu run as another user.
struct OpenFolder {
    OpenFolder() { setMode(dir.path(), 0777); }
    QString file(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

const QByteArray Program("\x07\x05\x0E\x00", 4);

} // namespace

TEST(KorvuPort, TakesThePortFromKorvuPortWhereNoneIsGiven) {
    Calculator calculator;
    calculator.sim.setProgram(Program);
    QTemporaryDir dir;
    const QString out = dir.filePath("p.kvu");
    const KorvuRun read = runShell(QStringLiteral("KORVU_PORT='%1' \"$KORVU\" read --trace -o '%2'")
                                       .arg(calculator.port(), out));
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    EXPECT_TRUE(read.err.startsWith(
        QStringLiteral("korvu: port %1 (from KORVU_PORT)\n").arg(calculator.port())))
        << read.err.toStdString();
    EXPECT_EQ(contentOf(out), Program);

    // One file and KORVU_PORT: the other side is the calculator.
    const KorvuRun diff = runShell(
        QStringLiteral("KORVU_PORT='%1' \"$KORVU\" diff '%2'").arg(calculator.port(), out));
    EXPECT_EQ(diff.exitCode, 0) << diff.err.toStdString() << diff.out.toStdString();

    // --port comes first; without either the command says what it needs.
    const KorvuRun given =
        runShell(QStringLiteral("KORVU_PORT='%1' \"$KORVU\" read --port /dev/korvu-none -o '%2'")
                     .arg(calculator.port(), out));
    EXPECT_EQ(given.exitCode, 4);
    EXPECT_TRUE(given.err.startsWith("korvu: /dev/korvu-none: cannot open: no such port\n"))
        << given.err.toStdString();
    const KorvuRun none =
        runShell(QStringLiteral("unset KORVU_PORT; XDG_CONFIG_HOME='%1' \"$KORVU\" write '%2'")
                     .arg(dir.path(), out));
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_EQ(none.err, "korvu: --port is required (or set KORVU_PORT)\nTry 'korvu help write'.\n");
}

// Without --port, KORVU_PORT names the port, or else the commander's own terminal.ini in the
// user's folder, which korvu only reads, and not from a folder that others may change.
TEST(KorvuPort, TakesThePortFromTheCommandersSettingsWhereNeitherOptionNorVariableNamesOne) {
    QTemporaryDir home;
    const QString config = home.filePath(".config");
    const QString folder = config + "/korvu-commander";
    const QString ini = folder + "/terminal.ini";
    ASSERT_TRUE(QDir().mkpath(folder));
    setMode(folder, 0700);
    const QByteArray settings = "[ComPort]\nComPort=/dev/korvu-ini\nBaudRate=9600\n";
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(settings);
    }
    struct Case {
        const char* name;
        QString environment; // set before korvu runs
        QString arguments;
        QString portTaken; // empty: the usage error
        QString traced;    // the --trace line naming where the port came from
    };
    const QString xdg = QStringLiteral("HOME='%1' XDG_CONFIG_HOME='%2'").arg(home.path(), config);
    const QString fromIni = QStringLiteral("korvu: port /dev/korvu-ini (from %1)\n").arg(ini);
    const Case cases[] = {
        {"--port wins", xdg + " KORVU_PORT=/dev/korvu-env",
         "read --trace --port /dev/korvu-arg -o \"$OUT\"", "/dev/korvu-arg", ""},
        {"KORVU_PORT next", xdg + " KORVU_PORT=/dev/korvu-env", "read --trace -o \"$OUT\"",
         "/dev/korvu-env", "korvu: port /dev/korvu-env (from KORVU_PORT)\n"},
        {"terminal.ini next", xdg, "read --trace -o \"$OUT\"", "/dev/korvu-ini", fromIni},
        {"terminal.ini under HOME", QStringLiteral("HOME='%1'").arg(home.path()),
         "read --trace -o \"$OUT\"", "/dev/korvu-ini", fromIni},
        {"terminal.ini for diff with one file", xdg, "diff --trace \"$IN\"", "/dev/korvu-ini",
         fromIni},
        {"none", QStringLiteral("HOME='%1' XDG_CONFIG_HOME='%1'").arg(home.filePath("none")),
         "read --trace -o \"$OUT\"", "", ""},
    };
    const QString in = home.filePath("p.kvu");
    {
        QFile file(in);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Program);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KorvuRun run = runShell(
            QStringLiteral("unset KORVU_PORT XDG_CONFIG_HOME; IN='%1' OUT='%2'; %3 \"$KORVU\" %4")
                .arg(in, home.filePath("out.kvu"), c.environment, c.arguments));
        if (c.portTaken.isEmpty()) {
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_TRUE(run.err.startsWith("korvu: --port is required (or set KORVU_PORT)\n"))
                << run.err.toStdString();
            continue;
        }
        EXPECT_EQ(run.exitCode, 4) << run.err.toStdString();
        EXPECT_EQ(run.err.left(run.err.indexOf("cannot open")),
                  c.traced + QStringLiteral("korvu: %1: ").arg(c.portTaken));
    }

    // doctor looks at the port the settings name.
    const KorvuRun doctor =
        runShell(QStringLiteral("unset KORVU_PORT; %1 \"$KORVU\" doctor").arg(xdg));
    EXPECT_EQ(doctor.exitCode, 4);
    EXPECT_TRUE(QString::fromUtf8(doctor.out).startsWith("/dev/korvu-ini\n"))
        << doctor.out.toStdString();

    // A folder anyone may write into is not read; the file is left as it was.
    setMode(folder, 0777);
    const KorvuRun refused =
        runShell(QStringLiteral("unset KORVU_PORT; %1 \"$KORVU\" read --trace -o '%2'")
                     .arg(xdg, home.filePath("out.kvu")));
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.startsWith("korvu: --port is required (or set KORVU_PORT)\n  The "
                                       "commander's terminal.ini was not read: its folder " +
                                       folder +
                                       " is not used. Writable by group or others: "
                                       "\"chmod go-w '" +
                                       folder + "'\".\n"))
        << refused.err.toStdString();
    const KorvuRun refusedDiff =
        runShell(QStringLiteral("unset KORVU_PORT; %1 \"$KORVU\" diff '%2'").arg(xdg, in));
    EXPECT_EQ(refusedDiff.exitCode, 2);
    EXPECT_TRUE(refusedDiff.err.contains("one file\n  The commander's terminal.ini was not read: "
                                         "its folder " +
                                         folder.toUtf8() + " is not used."))
        << refusedDiff.err.toStdString();
    setMode(folder, 0700);
    EXPECT_EQ(contentOf(ini), settings);
}

TEST(KorvuPort, DoctorReportsEachPortAndFailsWhereOneCannotBeOpened) {
    Calculator calculator;
    const KorvuRun fine = runKorvu({"doctor", "--port", calculator.port()});
    EXPECT_EQ(fine.exitCode, 0) << fine.out.toStdString();
    const QString out = QString::fromUtf8(fine.out);
    EXPECT_TRUE(out.startsWith(calculator.port() + "\n  device: " + calculator.port() + "\n"))
        << out.toStdString();
    EXPECT_TRUE(out.contains("  lock file: none\n"));
    EXPECT_TRUE(out.contains("  open: ok\n"));
    // No byte goes to the calculator.
    QTest::qWait(50);
    EXPECT_EQ(calculator.sim.received(), QByteArray());

    const KorvuRun mixed = runKorvu({"doctor", "--port", calculator.port(), "--port", "COM3"});
    EXPECT_EQ(mixed.exitCode, 4);
    const QString report = QString::fromUtf8(mixed.out);
    EXPECT_TRUE(report.contains("COM3\n  device: none\n")) << report.toStdString();
    EXPECT_TRUE(report.contains("  open: fails: cannot open: no such port\n  => There is no port "
                                "COM3: that is a Windows name."))
        << report.toStdString();
}

// A real pseudo-terminal that only its owner may use, opened by a user without privileges.
TEST(KorvuPort, APortTheUserMayNotUseNamesItsModeAndOwner) {
    Calculator calculator;
    // Root owns the terminal and nobody may not use it; an unprivileged owner is kept out by
    // a mode without any permission.
    const bool root = ::geteuid() == 0;
    setMode(calculator.port(), root ? 0600 : 0);
    const QString mode = root ? "crw-------" : "c---------";
    OpenFolder folder;

    const KorvuRun read = runUnprivileged(
        QStringLiteral("read --port %1 -o %2").arg(calculator.port(), folder.file("x.kvu")));
    EXPECT_EQ(read.exitCode, 4) << read.err.toStdString();
    EXPECT_TRUE(read.err.startsWith(
        QStringLiteral("korvu: %1: cannot open: permission denied\n  %1 has the mode %2 (owner ")
            .arg(calculator.port(), mode)))
        << read.err.toStdString();

    const KorvuRun doctor = runUnprivileged(QStringLiteral("doctor --port ") + calculator.port());
    EXPECT_EQ(doctor.exitCode, 4);
    EXPECT_TRUE(doctor.out.contains(QStringLiteral(": may not open it\n").toUtf8()))
        << doctor.out.toStdString();
    EXPECT_TRUE(doctor.out.contains(QStringLiteral(", mode: %1\n").arg(mode).toUtf8()))
        << doctor.out.toStdString();
}

// A real lock file in the system's lock folder, left by a process that has ended.
TEST(KorvuPort, AStaleLockIsTakenOverWhereAllowedAndNamedWithItsCommandWhereNot) {
    Calculator calculator;
    calculator.sim.setProgram(Program);
    const QString lock =
        QStringLiteral("/var/lock/LCK..") + calculator.port().mid(5).replace('/', '_');
    // The form serial programs write: the process id, right-aligned in ten places.
    const QByteArray content = QByteArray::number(endedProcess()).rightJustified(10) + '\n';
    if (!writeFile(lock, content))
        GTEST_SKIP() << "the lock folder cannot be written here";
    OpenFolder folder;
    const QString out = folder.file("p.kvu");

    if (::geteuid() == 0) {
        // Root's lock in the shared lock folder cannot be removed by another user.
        setMode(calculator.port(), 0666);
        const KorvuRun refused =
            runUnprivileged(QStringLiteral("read --port %1 -o %2").arg(calculator.port(), out));
        EXPECT_EQ(refused.exitCode, 4);
        EXPECT_TRUE(refused.err.contains(
            QStringLiteral("cannot open: locked by a program that has ended\n  %1 is locked by a "
                           "program that has ended (PID %2): the lock file %3 is left over. "
                           "Remove it with \"sudo rm %3\".")
                .arg(calculator.port(), QString::fromLatin1(content.trimmed()), lock)))
            << refused.err.toStdString();
        EXPECT_EQ(contentOf(lock), content);
    }
    // Its owner may remove it, and the port's open takes it over.
    const KorvuRun read = runKorvu({"read", "--port", calculator.port(), "-o", out});
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    EXPECT_EQ(contentOf(out), Program);
    EXPECT_FALSE(QFile::exists(lock));
    QFile::remove(lock);
}

// The system's lock file of the simulator's pseudo-terminal.
QString systemLockOf(const Calculator& calculator) {
    return QStringLiteral("/var/lock/LCK..") + calculator.port().mid(5).replace('/', '_');
}

// A lock in the common text form naming a running program of another name: read opens nothing
// and names the holder, doctor diagnoses without opening, and the lock stays.
TEST(KorvuPort, ALockOfARunningProgramIsHonoured) {
    Calculator calculator;
    calculator.sim.setProgram(Program);
    const OtherProgram holder;
    const QString lock = systemLockOf(calculator);
    const QByteArray content = QByteArray::number(holder.pid()).rightJustified(10) + '\n';
    if (!writeFile(lock, content))
        GTEST_SKIP() << "the lock folder cannot be written here";
    OpenFolder folder;
    const QString out = folder.file("p.kvu");

    const KorvuRun read = runKorvu({"read", "--port", calculator.port(), "-o", out});
    EXPECT_EQ(read.exitCode, 4) << read.err.toStdString();
    EXPECT_TRUE(read.err.startsWith(QStringLiteral("korvu: %1: in use by PID %2 (sleep): end it "
                                                   "first\n  Its lock file %3 stays until it ends.")
                                        .arg(calculator.port())
                                        .arg(holder.pid())
                                        .arg(lock)))
        << read.err.toStdString();
    const KorvuRun doctor = runKorvu({"doctor", "--port", calculator.port()});
    EXPECT_EQ(doctor.exitCode, 4);
    EXPECT_TRUE(doctor.out.contains(QStringLiteral("lock file: %1, sleep (PID %2), running\n")
                                        .arg(lock)
                                        .arg(holder.pid())
                                        .toUtf8()))
        << doctor.out.toStdString();
    EXPECT_TRUE(
        doctor.out.contains(QStringLiteral("open: fails: in use by PID %1 (sleep): end it first")
                                .arg(holder.pid())
                                .toUtf8()))
        << doctor.out.toStdString();
    EXPECT_EQ(contentOf(lock), content);
    EXPECT_FALSE(QFile::exists(out));
    // Nothing was opened: the calculator heard nothing.
    QTest::qWait(50);
    EXPECT_TRUE(calculator.sim.received().isEmpty());
    QFile::remove(lock);
}

// A pipe, a 3 GB file and a link to /dev/zero planted under the lock's name by another user:
// read is refused at once, naming the lock file and what it is; nothing is read from it.
TEST(KorvuPort, WhatIsNoLockUnderTheLocksNameIsRefusedAtOnce) {
    Calculator calculator;
    const QString lock = systemLockOf(calculator);
    const QByteArray native = QFile::encodeName(lock);
    const QString prefix =
        ::geteuid() == 0 ? QStringLiteral("setpriv --reuid=65534 --regid=65534 --clear-groups ")
                         : QString();
    struct Planted {
        const char* what;
        QString command;
        QString kind;
    };
    const Planted planted[] = {
        {"pipe", QStringLiteral("mkfifo %1"), QStringLiteral("a named pipe")},
        {"3 GB file", QStringLiteral("truncate -s 3G %1"),
         QStringLiteral("larger than 1024 bytes")},
        {"link", QStringLiteral("ln -s /dev/zero %1"), QStringLiteral("a symbolic link")},
    };
    for (const Planted& p : planted) {
        QFile::remove(lock);
        const KorvuRun plant = runShell(prefix + p.command.arg(lock));
        if (plant.exitCode != 0)
            GTEST_SKIP() << "the lock folder cannot be written here: " << plant.err.toStdString();
        OpenFolder folder;
        QElapsedTimer took;
        took.start();
        const KorvuRun read =
            runKorvu({"read", "--port", calculator.port(), "-o", folder.file("p.kvu")});
        // Held in open(), korvu would wait until the run's limit of 20 s ends it.
        EXPECT_LT(took.elapsed(), 10000) << p.what;
        EXPECT_EQ(read.exitCode, 4) << p.what << read.err.toStdString();
        EXPECT_TRUE(read.err.startsWith(
            QStringLiteral(
                "korvu: %1: cannot open: its lock file is %2\n  The lock file %3 is %2, ")
                .arg(calculator.port(), p.kind, lock)))
            << p.what << read.err.toStdString();
        EXPECT_TRUE(QFileInfo(lock).isSymLink() || QFileInfo::exists(lock)) << p.what;
    }
    QFile::remove(lock);
}

// Where no file may grow, the lock cannot be written: the message names the lock file and why,
// instead of a program that would hold the port.
TEST(KorvuPort, ALockThatCannotBeWrittenIsNamed) {
    Calculator calculator;
    OpenFolder folder;
    const KorvuRun read = runShell(QStringLiteral("ulimit -f 0; \"$KORVU\" read --port %1 -o %2")
                                       .arg(calculator.port(), folder.file("p.kvu")));
    EXPECT_EQ(read.exitCode, 4) << read.err.toStdString();
    EXPECT_EQ(read.err, QStringLiteral("korvu: %1: cannot open: the lock file cannot be written\n"
                                       "  The lock file %2 could not be written: no file may grow "
                                       "(the file size limit, ulimit -f, is too small).\n")
                            .arg(calculator.port(), systemLockOf(calculator)));
    EXPECT_TRUE(calculator.sim.received().isEmpty());
}

// The commander's terminal.ini that cannot be read is a file error of korvu's, in its words.
TEST(KorvuPort, ASettingsFileThatCannotBeReadIsAFileError) {
    QTemporaryDir home;
    const QString folder = home.filePath(".config/korvu-commander");
    ASSERT_TRUE(QDir().mkpath(folder + "/terminal.ini"));
    setMode(home.filePath(".config"), 0700);
    setMode(folder, 0700);
    const KorvuRun read = runShell(
        QStringLiteral("unset KORVU_PORT XDG_CONFIG_HOME; HOME='%1' \"$KORVU\" read -o '%2'")
            .arg(home.path(), home.filePath("out.kvu")));
    EXPECT_EQ(read.exitCode, 3) << read.err.toStdString();
    EXPECT_EQ(read.err, QStringLiteral("korvu: cannot read the commander's settings "
                                       "%1/terminal.ini: is a folder\n")
                            .arg(folder));
}

// A real port taken for exclusive use without a lock file: another user meets EBUSY and cannot
// see the holder; the holder's own user can.
TEST(KorvuPort, APortHeldWithoutALockNamesItsHolderWhereItCanBeSeen) {
    Calculator calculator;
    setMode(calculator.port(), 0666);
    const int held =
        ::open(QFile::encodeName(calculator.port()).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(held, 0) << strerror(errno);
    ASSERT_EQ(::ioctl(held, TIOCEXCL), 0);
    OpenFolder folder;
    const KorvuRun read = runUnprivileged(
        QStringLiteral("read --port %1 -o %2").arg(calculator.port(), folder.file("x.kvu")));
    ::ioctl(held, TIOCNXCL);
    ::close(held);
    EXPECT_EQ(read.exitCode, 4);
    const QString holder = ::geteuid() == 0
                               ? QStringLiteral("held open by another program, which this user "
                                                "cannot see; \"sudo fuser -v %1\" names it.")
                                     .arg(calculator.port())
                               : QStringLiteral("held open by test_cli (PID %1).")
                                     .arg(QCoreApplication::applicationPid());
    EXPECT_TRUE(read.err.startsWith(
        QStringLiteral("korvu: %1: cannot open: in use by another program\n  %1 is ")
            .arg(calculator.port()) +
        holder))
        << read.err.toStdString();
}

// The calculator's end hangs up in the middle of its answer: the port has gone.
TEST(KorvuPort, APortThatVanishesDuringATransferIsNamedWithTheFix) {
    Calculator calculator;
    calculator.sim.setDropLineAfter(3);
    const QString device = calculator.port(); // the simulator forgets it as it hangs up
    QTemporaryDir dir;
    const KorvuRun read = runKorvu({"read", "--port", device, "-o", dir.filePath("p.kvu")});
    EXPECT_EQ(read.exitCode, 4);
    EXPECT_EQ(read.err,
              QStringLiteral("korvu: %1: the line failed: the port has gone\n  The port "
                             "%1 has gone (the adapter was unplugged or the device hung "
                             "up). Plug the adapter in again, then open the port again.\n")
                  .arg(device))
        << read.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("p.kvu")));
}

// find, backup and write --all leave out the ports --skip and KORVU_SKIP name, by any name that
// leads to the same device, and send them nothing; where no calculator answers they name the
// ports asked and what to check next.
TEST(KorvuPort, LeftOutPortsGetNoByteAndASilentSurveyNamesThePortsAskedAndTheNextStep) {
    Calculator kept, byOption, byLink, byVariable;
    for (Calculator* c : {&kept, &byOption, &byLink, &byVariable})
        c->sim.setSilent(true);
    QTemporaryDir dir;
    const QString link = dir.filePath("calculator");
    ASSERT_EQ(::symlink(QFile::encodeName(byLink.port()).constData(),
                        QFile::encodeName(link).constData()),
              0);
    const QString file = dir.filePath("p.kvu");
    ASSERT_TRUE(writeFile(file, Program));
    // Asked by its bare name ("pts/N"), left out by its path: one device, whatever file of that
    // name the working folder holds.
    const QString bare = byOption.port().mid(QStringLiteral("/dev/").size());
    put(dir.filePath(bare), {});
    const QString ports =
        QStringLiteral("--only --port %1 --port %2 --port %3 --port %4 --skip %5 --skip %6")
            .arg(kept.port(), bare, byLink.port(), byVariable.port(), byOption.port(), link);
    const QString variable = QStringLiteral("cd %1 && KORVU_SKIP=/dev/korvu-none::%2 ")
                                 .arg(dir.path(), byVariable.port());
    const QString commands[] = {
        QStringLiteral("find ") + ports,
        QStringLiteral("backup --dir %1 ").arg(dir.path()) + ports,
        QStringLiteral("write --all %1 ").arg(ports) + file,
        QStringLiteral("find --baud 2400 ") + ports,
    };
    int asked = 0;
    for (const QString& command : commands) {
        SCOPED_TRACE(command.toStdString());
        const KorvuRun run = runShell(variable + QStringLiteral("\"$KORVU\" ") + command);
        ++asked;
        EXPECT_EQ(run.exitCode, 5) << run.err.toStdString();
        const QRegularExpression summary(
            QStringLiteral("korvu: no calculator answered \\(\\d+ of \\d+ ports asked: ([^)]*)\\)\n"
                           "  Is the calculator on and ready to link, on a port asked, at (\\d+) "
                           "baud \\(--baud\\)\\? \"korvu doctor\" says what stands in the way of a "
                           "port; --skip PORT leaves out one that must not get the byte AA.\n"));
        const QRegularExpressionMatch match = summary.match(run.err);
        ASSERT_TRUE(match.hasMatch()) << run.err.toStdString();
        const QStringList named = match.captured(1).split(QStringLiteral(", "));
        EXPECT_TRUE(named.contains(kept.port())) << run.err.toStdString();
        EXPECT_EQ(match.captured(2), command.contains("2400") ? "2400" : "9600");
        for (const Calculator* c : {&byOption, &byLink, &byVariable})
            EXPECT_FALSE(run.err.contains(c->port())) << run.err.toStdString();
        EXPECT_FALSE(named.contains(bare)) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains("korvu: " + bare + ": ")) << run.err.toStdString();
        EXPECT_EQ(kept.sim.received(), QByteArray(asked, '\xAA'));
    }
    for (const Calculator* c : {&byOption, &byLink, &byVariable})
        EXPECT_EQ(c->sim.received(), QByteArray()) << c->port().toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList({"*.kvu"}, QDir::Files), QStringList{"p.kvu"});
    EXPECT_TRUE(contentOf(dir.filePath(bare)).isEmpty());

    // Only where every port is asked.
    const KorvuRun single = runKorvu({"write", "--port", kept.port(), "--skip", link, file});
    EXPECT_EQ(single.exitCode, 2);
    EXPECT_TRUE(single.err.startsWith("korvu: --skip goes with --all\n"))
        << single.err.toStdString();
}

// Ports kept shut for the same reason are each named, and the reason and its fix are said
// at the first of them only.
TEST(KorvuPort, APermissionProblemOfSeveralPortsIsExplainedOnce) {
    Calculator first, second;
    const bool root = ::geteuid() == 0;
    for (const Calculator* c : {&first, &second})
        setMode(c->port(), root ? 0600 : 0);
    const KorvuRun find = runUnprivileged(
        QStringLiteral("find --only --port %1 --port %2").arg(first.port(), second.port()));
    EXPECT_EQ(find.exitCode, 5);
    for (const Calculator* c : {&first, &second})
        EXPECT_TRUE(find.err.contains(
            QStringLiteral("korvu: %1: cannot open: permission denied").arg(c->port())))
            << find.err.toStdString();
    EXPECT_TRUE(find.err.contains(QStringLiteral("korvu: %1: cannot open: permission denied; "
                                                 "skipped (as above)\n")
                                      .arg(second.port())))
        << find.err.toStdString();
    EXPECT_EQ(find.err.count(QStringLiteral("may not read and write it. A udev rule")), 1)
        << find.err.toStdString();
    EXPECT_TRUE(find.err.contains("korvu: no calculator answered (")) << find.err.toStdString();
}
