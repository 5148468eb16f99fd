#include "link/PortDevice.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every name of one device leads to it: a bare name is a device of /dev (also one with a folder
// in it), never a file of the working folder, and links are followed, also from outside /dev.
TEST(PortDevice, EveryNameOfOneDeviceLeadsToIt) {
    QTemporaryDir dev, elsewhere, work;
    ASSERT_TRUE(writeFile(dev.filePath("ttyUSB0"), {}));
    ASSERT_TRUE(QDir().mkpath(dev.filePath("serial/by-id")));
    const QString byId = QStringLiteral("usb-1a86_USB_Serial-if00-port0");
    ASSERT_TRUE(QFile::link("../../ttyUSB0", dev.filePath("serial/by-id/" + byId)));
    const QString outside = elsewhere.filePath("calculator");
    ASSERT_TRUE(QFile::link(dev.filePath("ttyUSB0"), outside));
    // A file of the working folder under the bare name, and one under a bare name with a folder.
    put(work.filePath("ttyUSB0"), {});
    put(work.filePath("serial/by-id/" + byId), {});
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));

    const struct {
        QString name;
        QString path;
    } names[] = {
        {"ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/serial/by-id/" + byId, "/dev/serial/by-id/" + byId},
        {"serial/by-id/" + byId, "/dev/serial/by-id/" + byId},
        {outside, outside},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.name.toStdString());
        const PortDevice named = DeviceOfPort(n.name, dev.path());
        EXPECT_EQ(named.path, n.path);
        EXPECT_EQ(named.device, QStringLiteral("/dev/ttyUSB0"));
        EXPECT_TRUE(named.exists);
    }
    // Named as a path of the working folder, it is that file.
    const PortDevice local = DeviceOfPort(QStringLiteral("./ttyUSB0"), dev.path());
    EXPECT_EQ(local.device, QFileInfo(work.filePath("ttyUSB0")).canonicalFilePath());
    // A name that leads nowhere is its own path.
    const PortDevice none = DeviceOfPort(QStringLiteral("ttyUSB9"), dev.path());
    EXPECT_EQ(none.device, QStringLiteral("/dev/ttyUSB9"));
    EXPECT_FALSE(none.exists);
    ASSERT_TRUE(QDir::setCurrent(before));
}
