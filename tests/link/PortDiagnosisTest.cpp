/*
 * Builds a small system in a temporary folder, has PortDiagnosis::Diagnose judge a port of it and
 * compares the problem, the explanation and the report with what was built. FixtureSystem writes
 * the files and holds the roots and the user handed to the diagnosis, so a test must finish its
 * changes to them before it calls diagnose(). One error number often stands for several causes, as
 * EBUSY does for a held lock, a bad lock and a device held open, so the rows differ mostly in the
 * files around the port.
 */
#include "link/PortDiagnosis.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A system of its own in a folder: /dev, /proc, /etc/group and the lock folder, with a user
// "alice" (uid 1000) who is not the owner of anything in it.
class FixtureSystem {
public:
    // The folders come first, then the roots that point into them. The sys root is set but its
    // folder is not made. The user has only the group 1000 in this login; a test that wants more
    // adds to loginGroups.
    FixtureSystem() {
        for (const char* folder : {"dev/serial/by-id", "proc", "etc", "lock"})
            QDir(dir.path()).mkpath(QString::fromLatin1(folder));
        roots.dev = path("dev");
        roots.sys = path("sys");
        roots.proc = path("proc");
        roots.groupFile = path("etc/group");
        roots.lockFolder = path("lock");
        user.uid = 1000;
        user.gid = 1000;
        user.loginGroups = {1000};
        user.name = QStringLiteral("alice");
        groups(QStringLiteral("alice:x:1000:\n"));
    }

    QString path(const QString& relative) const { return dir.filePath(relative); }

    // The mode is set by chmod after writing, since a mode given at creation would be cut down by
    // the umask of whoever runs the test.
    void file(const QString& relative, const QByteArray& content, int mode = 0644) {
        put(path(relative), content);
        setMode(relative, mode);
    }
    // Takes folders too, and the sticky bit with the rest: the rows on leftover locks use it to
    // turn the lock folder from 0777 to 01777.
    void setMode(const QString& relative, int mode) {
        EXPECT_EQ(::chmod(QFile::encodeName(path(relative)).constData(), mode_t(mode)), 0)
            << relative.toStdString();
    }
    // The target is stored as it is given. A relative one such as "../../ttyUSB0" is followed from
    // the link's own folder and so stays within the fixture; an absolute one names a path of the
    // real system. symlink() makes no folders, hence the mkpath.
    void link(const QString& relative, const QString& target) {
        QDir().mkpath(QFileInfo(path(relative)).path());
        EXPECT_EQ(::symlink(QFile::encodeName(target).constData(),
                            QFile::encodeName(path(relative)).constData()),
                  0);
    }
    // The device files belong to whoever runs the test; the group file names that group.
    void device(const QString& name, int mode) { file(QStringLiteral("dev/") + name, {}, mode); }
    void groups(const QString& extra) { file(QStringLiteral("etc/group"), extra.toUtf8()); }
    // The number is the real group of the running test, so that the group of the device files
    // leads to the name "dialout". Members are parted by commas, as in "bob,alice".
    QString deviceGroupLine(const QString& members) const {
        return QStringLiteral("dialout:x:%1:%2\n").arg(::getgid()).arg(members);
    }
    // Gives the process its name and an empty fd folder: it runs, but holds nothing open until a
    // test links an entry into that folder.
    void process(qint64 pid, const QString& program) {
        file(QStringLiteral("proc/%1/comm").arg(pid), program.toUtf8() + '\n');
        QDir().mkpath(path(QStringLiteral("proc/%1/fd").arg(pid)));
    }

    // A failure of nullopt means that nothing went wrong and the port is only described; that is
    // not the same as leaving the argument out, which means an open refused with EACCES.
    PortDiagnosis diagnose(const QString& port,
                           std::optional<EComPort> failure = EComPort(EComPort::Failed::Open,
                                                                      EACCES)) {
        return PortDiagnosis::Diagnose(port, failure, roots, user);
    }

    // Deletes the folder when the fixture goes, so no row sees the files of another.
    QTemporaryDir dir;
    SystemRoots roots;
    UserIdentity user;
};

using Problem = PortDiagnosis::Problem;

struct Case {
    const char* name;
    // Run on a fresh fixture before the diagnosis; a row that builds nothing tests the empty
    // system.
    std::function<void(FixtureSystem&)> build;
    QString port;
    std::optional<EComPort> failure;
    Problem problem;
    QStringList said; // each appears in the explanation
};

// The number is an errno value as open() would leave it, and for a lock also that of making the
// lock file, such as EEXIST.
EComPort openFailed(int error) {
    return EComPort(EComPort::Failed::Open, error);
}

} // namespace

TEST(PortDiagnosis, NamesTheCauseAndTheFixOfEachFailureFromWhatTheSystemShows) {
    // The first rows share ENOENT and are told apart by the port's name and by what is attached or
    // running. After a failed read with EIO the port counts as vanished even if its name exists
    // again, as the row with pts/0 shows, while ETIMEDOUT on a device still there gives no
    // problem.
    const Case cases[] = {
        {"no such device, nothing attached",
         [](FixtureSystem&) {},
         "/dev/ttyUSB1",
         openFailed(ENOENT),
         Problem::NoSuchDevice,
         {"There is no port /dev/ttyUSB1.", "No serial adapter is attached"}},
        {"no such device, the attached ones named with their tty",
         [](FixtureSystem& s) {
             // The device must be offered by its stable name with the tty in brackets, so the link
             // has to resolve within the fixture.
             s.device("ttyUSB0", 0660);
             s.link("dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0", "../../ttyUSB0");
         },
         "ttyUSB1",
         openFailed(ENOENT),
         Problem::NoSuchDevice,
         {"There is no port ttyUSB1.",
          "Attached: /dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0 (ttyUSB0)."}},
        {"a Windows name",
         [](FixtureSystem&) {},
         "COM1",
         openFailed(ENOENT),
         Problem::WindowsName,
         {"COM1", "Windows name", "/dev/ttyUSB0, /dev/ttyACM0"}},
        {"the adapter taken by brltty",
         [](FixtureSystem& s) { s.process(812, "brltty"); },
         "/dev/ttyUSB0",
         openFailed(ENOENT),
         Problem::TakenByBrltty,
         {"brltty", "sudo systemctl mask --now brltty-udev.service brltty.service",
          "plug the adapter in again"}},
        {"a port that vanished while open",
         [](FixtureSystem&) {},
         "/dev/ttyUSB0",
         EComPort(EComPort::Failed::Read, EIO),
         Problem::Vanished,
         {"/dev/ttyUSB0 has gone", "Plug the adapter in again"}},
        {"a port that hung up, its name already taken by another device",
         [](FixtureSystem& s) { s.device("pts/0", 0620); },
         "/dev/pts/0",
         EComPort(EComPort::Failed::Read, EIO),
         Problem::Vanished,
         {"/dev/pts/0 has gone"}},
        {"a line that failed otherwise, its device still there",
         [](FixtureSystem& s) { s.device("ttyUSB0", 0666); },
         "/dev/ttyUSB0",
         EComPort(EComPort::Failed::Write, ETIMEDOUT),
         Problem::None,
         {}},
        {"not in the device's group",
         [](FixtureSystem& s) {
             // Mode 0660 gives others nothing, so alice could get in only through the group, and
             // its line names bob alone.
             s.device("ttyUSB0", 0660);
             s.groups(s.deviceGroupLine("bob"));
         },
         "/dev/ttyUSB0",
         openFailed(EACCES),
         Problem::NotInGroup,
         {"/dev/ttyUSB0 belongs to the group dialout", "the user alice is not in it",
          "sudo adduser alice dialout", "log out and in again"}},
        {"in the group, but not in this login",
         [](FixtureSystem& s) {
             // The group file now lists alice, but loginGroups is left as it was. Groups are taken
             // on at login, so this difference between the two is what the row tests.
             s.device("ttyUSB0", 0660);
             s.groups(s.deviceGroupLine("bob,alice"));
         },
         "/dev/ttyUSB0",
         openFailed(EACCES),
         Problem::GroupNotInLogin,
         {"The user alice is in it", "this login does not have it yet", "log out and in again"}},
        {"only its owner may use it",
         [](FixtureSystem& s) { s.device("ttyUSB0", 0600); },
         "/dev/ttyUSB0",
         openFailed(EACCES),
         Problem::NoAccess,
         {"/dev/ttyUSB0 has the mode -rw-------", "the user alice may not read and write it"}},
        {"a lock held by a running program",
         [](FixtureSystem& s) {
             // With mode 0666 the permissions cannot be the cause, which leaves the lock to
             // explain the failure.
             s.device("ttyUSB0", 0666);
             s.file("lock/LCK..ttyUSB0", "      4242\n");
             // Without this entry PID 4242 would count as ended and the same lock would be stale.
             s.process(4242, "minicom");
         },
         "/dev/ttyUSB0",
         openFailed(EEXIST),
         Problem::LockedByProcess,
         {"/dev/ttyUSB0 is in use by PID 4242 (minicom): end it first.", "/LCK..ttyUSB0",
          "stays until that program ends"}},
        {"a lock with a name and a user after its running program's number",
         [](FixtureSystem& s) {
             s.device("ttyUSB0", 0666);
             s.file("lock/LCK..ttyUSB0", "      4242 minicom alice\n");
             s.process(4242, "minicom");
         },
         "/dev/ttyUSB0",
         openFailed(EBUSY),
         Problem::LockedByProcess,
         {"/dev/ttyUSB0 is in use by PID 4242 (minicom): end it first."}},
        {"a binary lock of a running program, whose bytes also read as a short text",
         [](FixtureSystem& s) {
             // Read as a little-endian number the bytes are 0x2039, which is 8249; read as text
             // they begin with "9 ". Both processes exist, so a reading as text would not go
             // unnoticed: it would blame kthreadd.
             s.device("ttyUSB0", 0666);
             s.file("lock/LCK..ttyUSB0", QByteArray("\x39\x20\x00\x00", 4));
             s.process(8249, "minicom");
             s.process(9, "kthreadd");
         },
         "/dev/ttyUSB0",
         openFailed(EBUSY),
         Problem::LockedByProcess,
         {"/dev/ttyUSB0 is in use by PID 8249 (minicom): end it first."}},
        {"a lock that names no process",
         [](FixtureSystem& s) {
             s.device("ttyUSB0", 0666);
             // An empty file names no process that could be running or ended, so it is neither
             // held nor stale but a bad lock.
             s.file("lock/LCK..ttyUSB0", "");
         },
         "/dev/ttyUSB0",
         openFailed(EBUSY),
         Problem::BadLock,
         {"/LCK..ttyUSB0 is a file that names no process, not a lock", "rm "}},
        {"a lock that could not be written",
         [](FixtureSystem& s) { s.device("ttyUSB0", 0666); },
         "/dev/ttyUSB0",
         openFailed(EFBIG),
         Problem::LockNotWritable,
         {"/LCK..ttyUSB0 could not be written: no file may grow"}},
        {"a lock left over in a folder the user may clean",
         [](FixtureSystem& s) {
             s.device("ttyUSB0", 0666);
             // No process 4343 is built, which makes the lock stale.
             s.file("lock/LCK..ttyUSB0", "4343\nkorvu\nhost\n");
             // Without the sticky bit, write access to the folder is enough to delete any file in
             // it, so a plain rm will do.
             s.setMode("lock", 0777);
         },
         "/dev/ttyUSB0",
         openFailed(EACCES),
         Problem::StaleLock,
         {"locked by a program that has ended (PID 4343)", "is left over", "Remove it with \"rm "}},
        {"a lock left over in a sticky folder by another user",
         [](FixtureSystem& s) {
             s.device("ttyUSB0", 0666);
             s.file("lock/LCK..ttyUSB0", "4343\n");
             // In a sticky folder only the owner of the file or of the folder, or root, may delete
             // it. Alice counts as neither owner, so the advice needs sudo.
             s.setMode("lock", 01777);
         },
         "/dev/ttyUSB0",
         openFailed(EACCES),
         Problem::StaleLock,
         {"(PID 4343)", "Remove it with \"sudo rm "}},
        {"held open without a lock, the holder seen",
         [](FixtureSystem& s) {
             s.device("ttyUSB0", 0666);
             s.process(555, "screen");
             // The entry names the device under /dev and not under the fixture's folder, in the
             // same form in which the diagnosis names devices.
             s.link("proc/555/fd/3", "/dev/ttyUSB0");
         },
         "ttyUSB0",
         openFailed(EBUSY),
         Problem::HeldByProcess,
         {"ttyUSB0 is held open by screen (PID 555)"}},
        {"held open without a lock, the holder unseen",
         [](FixtureSystem& s) { s.device("ttyUSB0", 0666); },
         "/dev/ttyUSB0",
         openFailed(EBUSY),
         Problem::HeldUnseen,
         {"held open by another program", "sudo fuser -v /dev/ttyUSB0"}},
        {"nothing in the way",
         [](FixtureSystem& s) { s.device("ttyUSB0", 0666); },
         "/dev/ttyUSB0",
         std::nullopt,
         Problem::None,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureSystem system;
        c.build(system);
        // The error is passed in and no port is opened, so a row can pair any error with any state
        // of the files.
        const PortDiagnosis d = system.diagnose(c.port, c.failure);
        EXPECT_EQ(d.problem(), c.problem);
        const QString text = d.explanation();
        // Only parts are compared, since the lock's path holds the name of the temporary folder,
        // which changes with each run.
        for (const QString& part : c.said)
            EXPECT_TRUE(text.contains(part))
                << text.toStdString() << "\n lacks: " << part.toStdString();
        // Holds both ways: a problem must be explained, and where there is none nothing may be
        // said.
        EXPECT_EQ(text.isEmpty(), c.problem == Problem::None) << text.toStdString();
    }
}

// The lock bears the name of the tty, so it is found only if the link is followed first; looking
// for a lock under the stable name would find none.
TEST(PortDiagnosis, FollowsAStableNameToItsDeviceAndItsLock) {
    FixtureSystem system;
    system.device("ttyUSB0", 0666);
    system.link("dev/serial/by-id/usb-1a86_USB_Serial-if00-port0", "../../ttyUSB0");
    system.file("lock/LCK..ttyUSB0", "      4242\n");
    system.process(4242, "minicom");
    const PortDiagnosis d =
        system.diagnose("/dev/serial/by-id/usb-1a86_USB_Serial-if00-port0", openFailed(EEXIST));
    EXPECT_EQ(d.device(), "/dev/ttyUSB0");
    EXPECT_EQ(d.problem(), Problem::LockedByProcess);
    // Mode 0666 would let everyone in; it is the held lock that makes the answer no.
    EXPECT_FALSE(d.userMayOpen());
    const QStringList report = d.report();
    // On a list, contains() compares whole entries, so each of these lines must match in full and
    // not just in part.
    EXPECT_TRUE(report.contains("device: /dev/ttyUSB0")) << report.join('\n').toStdString();
    EXPECT_TRUE(report.contains("by-id names: /dev/serial/by-id/usb-1a86_USB_Serial-if00-port0"));
    EXPECT_TRUE(
        report.contains(QStringLiteral("lock file: %1/LCK..ttyUSB0, minicom (PID 4242), running")
                            .arg(system.path("lock"))));
}

// The name holds a space and an escape sequence that would clear a terminal if it were printed
// raw.
TEST(PortDiagnosis, ShowsNoControlCharactersOfANameAndQuotesItForTheShell) {
    FixtureSystem system;
    system.device("tty USB\x1b[2J", 0666);
    system.file("lock/LCK..tty USB\x1b[2J", "4343\n");
    const PortDiagnosis d = system.diagnose("/dev/tty USB\x1b[2J", openFailed(EACCES));
    // Stops here if the lock is not found stale, since the rm command looked for below belongs to
    // that explanation.
    ASSERT_EQ(d.problem(), Problem::StaleLock);
    const QString text = d.explanation();
    EXPECT_FALSE(text.contains(QChar(0x1b))) << text.toStdString();
    // The escape character is to be shown as the four visible characters \x1B, so the reader still
    // sees what the name contains.
    EXPECT_TRUE(text.contains("tty USB\\x1B[2J"));
    EXPECT_TRUE(text.contains("rm '")) << text.toStdString();
}

TEST(PortDiagnosis, TellsWhetherTheUserMayOpenTheDeviceByItsOwnerGroupAndMode) {
    struct Mode {
        int mode;
        bool inGroup;
        bool mayOpen;
    };
    // Only one class of bits counts, and the group's goes before that of others. With 0606 a
    // member of the group is refused, because the group has no bits, while a user outside it gets
    // in by the bits for others.
    for (const Mode m : {Mode{0660, true, true}, Mode{0660, false, false}, Mode{0606, true, false},
                         Mode{0606, false, true}, Mode{0600, true, false}}) {
        FixtureSystem system;
        system.device("ttyS0", m.mode);
        if (m.inGroup)
            system.user.loginGroups << unsigned(::getgid());
        const PortDiagnosis d = system.diagnose("ttyS0", std::nullopt);
        EXPECT_EQ(d.userMayOpen(), m.mayOpen) << std::oct << m.mode << " in group " << m.inGroup;
    }
}

// The lock folder is open to every user: a pipe under the lock's name is no lock, and the
// diagnosis does not wait for a writer (one comes after 3 s, so that a wait ends).
TEST(PortDiagnosis, APipeAsTheLockFileHoldsNothingUp) {
    FixtureSystem sys;
    sys.device(QStringLiteral("ttyUSB0"), 0666);
    const QByteArray fifo = QFile::encodeName(sys.path(QStringLiteral("lock/LCK..ttyUSB0")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // The path is captured by value, so the thread has its own copy while it sleeps.
    std::thread writer([fifo] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        // If nobody reads the pipe, a plain open for writing would wait in its turn and join()
        // would never return; with O_NONBLOCK it fails at once.
        const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    QElapsedTimer took;
    took.start();
    const PortDiagnosis d = sys.diagnose(QStringLiteral("ttyUSB0"), openFailed(EBUSY));
    // A diagnosis held in open() would be let go by the writer after 3 s.
    EXPECT_LT(took.elapsed(), 2500);
    // A std::thread that is destroyed before it is joined ends the whole program. That is why the
    // checks between its start and this line are EXPECT, which goes on after a failure, and not
    // ASSERT, which would return early.
    writer.join();
    EXPECT_EQ(d.problem(), Problem::BadLock);
    EXPECT_TRUE(d.explanation().contains("/LCK..ttyUSB0 is a named pipe, not a lock"))
        << d.explanation().toStdString();
    // The summary gives the same cause in short, without the path.
    EXPECT_EQ(d.summary(), "its lock file is a named pipe");
}
