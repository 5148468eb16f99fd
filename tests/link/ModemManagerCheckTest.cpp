/*
 * Lays out a small /proc and udev database in a temporary folder, has ModemManagerCheck::Check
 * judge a port from them, and compares the running state, the report line and the advice with a
 * table. The sources reach the check through ModemManagerSources, whose callback takes the place
 * of udevadm and notes each name it is asked for. That note lets the test also hold the check to
 * asking udevadm only when it has to.
 */
#include "link/ModemManagerCheck.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// A /proc and a udev database of their own; the device is a real one (/dev/null), so that its
// number names its record as udev names it.
struct Case {
    const char* name;
    bool running;
    // With nullopt no record file is written, which is not the same as a record without the mark:
    // only a missing record may lead on to udevadm.
    std::optional<QByteArray> record;  // udev's record of the device
    std::optional<QByteArray> udevadm; // what udevadm prints; nullopt: it cannot be run
    QString report;
    bool advice;
};

} // namespace

TEST(ModemManagerCheck, SaysWhetherItRunsAndWhetherUdevKeepsItOffThePort) {
    const QString device = QStringLiteral("/dev/null");
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    // st_rdev is the number of the device itself, while st_dev would be that of the file system it
    // lies on. On Linux /dev/null is character device 1:3, so the record is named "c1:3".
    const QString recordName =
        QStringLiteral("c%1:%2").arg(major(st.st_rdev)).arg(minor(st.st_rdev));

    const QString probes = QStringLiteral("ModemManager: running; may probe this port");
    const QString keptOff =
        QStringLiteral("ModemManager: running; kept off this port (ID_MM_DEVICE_IGNORE)");
    // In the row whose record lacks the mark, udevadm would print it: a check that asked udevadm
    // despite the record would report the port as kept off and fail here.
    const Case cases[] = {
        {"not running", false, QByteArray("E:ID_VENDOR_ID=10c4\n"), std::nullopt,
         "ModemManager: not running", false},
        {"running, the record without the mark", true,
         QByteArray("S:serial/by-id/usb-x\nE:ID_VENDOR_ID=10c4\nE:ID_MM_CANDIDATE=1\n"),
         QByteArray("ID_MM_DEVICE_IGNORE=1\n"), probes, true},
        {"running, the record marks it", true,
         QByteArray("E:ID_VENDOR_ID=10c4\nE:ID_MM_DEVICE_IGNORE=1\n"), std::nullopt, keptOff,
         false},
        {"running, the mark set to 0", true, QByteArray("E:ID_MM_DEVICE_IGNORE=0\n"), std::nullopt,
         probes, true},
        {"running, the last of two marks counts", true,
         QByteArray("E:ID_MM_DEVICE_IGNORE=0\nE:ID_MM_DEVICE_IGNORE=1\n"), std::nullopt, keptOff,
         false},
        {"running, no record, udevadm marks it", true, std::nullopt,
         QByteArray("DEVNAME=/dev/null\nID_MM_DEVICE_IGNORE=1\n"), keptOff, false},
        {"running, no record, udevadm without the mark", true, std::nullopt,
         QByteArray("DEVNAME=/dev/null\n"), probes, true},
        {"running, no record, no udevadm", true, std::nullopt, std::nullopt,
         "ModemManager: running; udev has no record of this port", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        put(dir.filePath("proc/1/comm"), "systemd\n");
        put(dir.filePath("proc/self/comm"), "ModemManager\n"); // no process: not a number
        // The longer name catches a comparison by prefix. In that row proc/self still bears the
        // exact name, so counting it as a process would also give a wrong "running".
        put(dir.filePath("proc/77/comm"), c.running ? "ModemManager\n" : "ModemManagerX\n");
        // The folder is there in every row, so a row without a record tests a missing file and not
        // a missing database.
        QDir().mkpath(dir.filePath("udev"));
        if (c.record)
            put(dir.filePath("udev/" + recordName), *c.record);
        ModemManagerSources sources;
        sources.proc = dir.filePath("proc");
        sources.udevData = dir.filePath("udev");
        QStringList asked;
        sources.udevProperties = [&](const QString& name) {
            asked << name;
            return c.udevadm;
        };

        const ModemManagerCheck check = ModemManagerCheck::Check(device, sources);
        // The name must match in full and under a numbered folder for this to be true.
        EXPECT_EQ(check.running(), c.running);
        EXPECT_EQ(check.reportLine().toStdString(), c.report.toStdString());
        const QString advice = check.advice(QStringLiteral("/usr/share/doc/korvu/x.rules"));
        EXPECT_EQ(!advice.isEmpty(), c.advice) << advice.toStdString();
        if (c.advice) {
            EXPECT_TRUE(advice.contains("ID_MM_DEVICE_IGNORE=1, as the example "
                                        "/usr/share/doc/korvu/x.rules does"))
                << advice.toStdString();
            EXPECT_TRUE(advice.contains("sudo systemctl disable --now ModemManager.service"));
        }
        // udevadm only where the database has no record, and only while ModemManager runs.
        EXPECT_EQ(asked, c.running && !c.record ? QStringList{device} : QStringList{});
    }

    // Without a port there is only the service to speak of.
    QTemporaryDir dir;
    put(dir.filePath("proc/9/comm"), "ModemManager\n");
    // Declared anew, so nothing of the last row's folders or callback is carried over.
    ModemManagerSources sources;
    sources.proc = dir.filePath("proc");
    sources.udevProperties = [](const QString&) -> std::optional<QByteArray> {
        ADD_FAILURE() << "udevadm asked without a port";
        return std::nullopt;
    };
    EXPECT_TRUE(ModemManagerCheck::Check(QString(), sources).running());
}
