#include "link/DeviceLock.h"
#include "link/LockFile.h"
#include "link/TComPort.h"
#include "sim/KorvuSimulator.h"
#include "tests/support/Processes.h"
#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray tenPlaces(qint64 pid) {
    return QByteArray::number(pid).rightJustified(10) + '\n';
}

// Makes the lock as another program does: only where no file stands under its name. False where
// one does.
bool makeLock(const QString& path, const QByteArray& content) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
        EXPECT_EQ(errno, EEXIST) << path.toStdString();
        return false;
    }
    EXPECT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
    ::close(fd);
    return true;
}

} // namespace

// A lock another program makes at the moment of the open: between our judgement and our own
// lock it is judged in turn (a running holder keeps the port, an ended one's lock is taken over);
// once ours is made, no other can be made, and ours stays until the port closes, whatever the
// serial layer's own lock step does.
TEST(DeviceLock, ALockMadeAtTheMomentOfTheOpenIsJudgedAndOursIsNeverReplaced) {
    KorvuSimulator sim;
    ASSERT_TRUE(sim.openPty());
    const QString name = LockFileName(sim.deviceName());
    const QString folder = LockFile::FolderFor(name);
    ASSERT_FALSE(folder.isEmpty());
    const QString path = folder + u'/' + name;
    const QByteArray ours = tenPlaces(QCoreApplication::applicationPid());
    const OtherProgram other;
    const QByteArray running = tenPlaces(other.pid());
    const QByteArray ended = tenPlaces(endedProcess());

    const struct {
        const char* what;
        DeviceLock::Moment moment;
        QByteArray planted;
        bool opens;
    } rows[] = {
        {"a running program's, after the judgement", DeviceLock::Moment::BeforeLock, running,
         false},
        {"an ended program's, after the judgement", DeviceLock::Moment::BeforeLock, ended, true},
        {"a running program's, before the device is opened", DeviceLock::Moment::BeforeOpen,
         running, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(QFile::exists(path));
        bool made = false;
        DeviceLock::SetNextHook(row.moment, [&] { made = makeLock(path, row.planted); });
        TComPort port;
        port.SetPort(sim.deviceName());
        std::optional<EComPort> refused;
        try {
            port.Open();
        } catch (const EComPort& e) {
            refused = e;
        }
        EXPECT_EQ(port.Connected(), row.opens);
        if (row.moment == DeviceLock::Moment::BeforeOpen) {
            // Ours stood there already: nothing else could be made.
            EXPECT_FALSE(made);
        } else {
            EXPECT_TRUE(made);
        }
        if (!row.opens) {
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->SystemError(), EBUSY);
            EXPECT_EQ(contentOf(path), row.planted);
            ASSERT_TRUE(QFile::remove(path));
            continue;
        }
        EXPECT_FALSE(refused) << refused->Message().toStdString();
        EXPECT_EQ(contentOf(path), ours);
        port.Close();
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(LockFile::Judge(path).state(), LockFile::State::None);
    }
}

// While the port is open the device's lock is ours, in ten places; the serial layer's own lock
// step goes by another name, and both are gone once the port closes.
TEST(DeviceLock, OurLockIsHeldWhileOpenAndGivenBackAtClose) {
    KorvuSimulator sim;
    ASSERT_TRUE(sim.openPty());
    const QString name = LockFileName(sim.deviceName());
    const QString path = LockFile::FolderFor(name) + u'/' + name;
    const QString qtName = LockFileName(
        QStringLiteral("/proc/%1/root").arg(QCoreApplication::applicationPid()) + sim.deviceName());
    const QString qtPath = LockFile::FolderFor(qtName) + u'/' + qtName;
    {
        TComPort port;
        port.SetPort(sim.deviceName());
        port.Open();
        EXPECT_EQ(contentOf(path), tenPlaces(QCoreApplication::applicationPid()));
        EXPECT_TRUE(QFile::exists(qtPath)) << qtPath.toStdString();
        const LockFile judged = LockFile::Judge(path);
        EXPECT_EQ(judged.state(), LockFile::State::Held);
        EXPECT_EQ(judged.pid(), QCoreApplication::applicationPid());
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(qtPath));
}

// The test build refuses to open any device but a pseudo-terminal or a null device while the
// suite asks it to: a port of the machine gets nothing from a test.
TEST(DeviceLockDeathTest, ATestBuildOpensNoPortTheTestDidNotMake) {
    struct stat st {};
    if (::stat("/dev/tty", &st) != 0)
        GTEST_SKIP() << "no /dev/tty here";
    ASSERT_EQ(qgetenv("KORVU_TEST_PTYS_ONLY"), "1");
    EXPECT_EXIT(
        {
            TComPort port;
            port.SetPort(QStringLiteral("/dev/tty"));
            port.Open();
        },
        ::testing::ExitedWithCode(99),
        "korvu test guard: /dev/tty is a port the test did not make");
}
