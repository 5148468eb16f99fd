#include "storage/PortSettingsFile.h"
#include "tests/support/TestFiles.h"

#include <QSet>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

TEST(PortSettingsFile, ReadsTheThreeKeysOrTheirDefaults) {
    const struct {
        QByteArray content; // nothing: no file at all
        PortSettingsTexts texts;
    } cases[] = {
        {QByteArray(), {"COM7", "9600", "none"}},
        {"[ComPort]\r\nComPort=/dev/ttyUSB0\r\nBaudRate=19200\r\nFlowControl=Hardware\r\n",
         {"/dev/ttyUSB0", "19200", "Hardware"}},
        // Names match without case; other sections do not count.
        {"[Other]\nComPort=COM3\n[comport]\nbaudrate=4800\n", {"COM7", "4800", "none"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        if (!c.content.isEmpty())
            put(folder.filePath("terminal.ini"), c.content);
        const PortSettingsFile file(folder.path());
        EXPECT_EQ(file.FilePath(), folder.filePath("terminal.ini"));
        EXPECT_EQ(file.Read("COM7"), c.texts);
    }
}

TEST(PortSettingsFile, WritesTheThreeKeysAndKeepsTheRestOfTheFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString ini = folder.filePath("terminal.ini");
    PortSettingsFile(folder.path()).Write({"COM1", "9600", "None"});
    EXPECT_EQ(contentOf(ini),
              "[ComPort]\r\nComPort=COM1\r\nBaudRate=9600\r\nFlowControl=None\r\n\r\n");

    put(ini, "[Window]\r\nLeft=3\r\n[ComPort]\r\nFlowControl=Software\r\n");
    PortSettingsFile(folder.path()).Write({"/dev/ttyS1", "115200", "Hardware"});
    EXPECT_EQ(contentOf(ini), "[Window]\r\nLeft=3\r\n\r\n[ComPort]\r\nFlowControl=Hardware\r\n"
                              "ComPort=/dev/ttyS1\r\nBaudRate=115200\r\n\r\n");
    EXPECT_EQ(PortSettingsFile(folder.path()).Read("COM1"),
              (PortSettingsTexts{"/dev/ttyS1", "115200", "Hardware"}));
}

// The file read at start and changed by another program before the close: the three keys go
// into the file as it is then, and the other program's changes stay.
TEST(PortSettingsFile, WritesIntoTheFileAsItIsAtTheClose) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString ini = folder.filePath("terminal.ini");
    put(ini, "[ComPort]\r\nComPort=COM1\r\n");
    PortSettingsFile file(folder.path());
    put(ini, "[ComPort]\r\nComPort=COM1\r\nExtra=kept\r\n[Other]\r\nKey=value\r\n");
    file.Write({"/dev/ttyS1", "4800", "None"});
    EXPECT_EQ(contentOf(ini), "[ComPort]\r\nComPort=/dev/ttyS1\r\nExtra=kept\r\nBaudRate=4800\r\n"
                              "FlowControl=None\r\n\r\n[Other]\r\nKey=value\r\n\r\n");
}

// Each key is set in one place: two rows naming one key of one file would read and write the
// same line.
TEST(SettingsTable, NamesEachKeyOfAFileOnce) {
    QSet<QString> seen;
    for (int i = 0; i < static_cast<int>(Setting::Count); ++i) {
        const SettingRow& row = RowOf(static_cast<Setting>(i));
        EXPECT_EQ(static_cast<int>(row.setting), i);
        const QString where = FileNameOf(row.file) + '/' + QString(row.section).toCaseFolded() +
                              '/' + QString(row.key).toCaseFolded();
        EXPECT_FALSE(seen.contains(where)) << where.toStdString();
        seen.insert(where);
    }
}

// korvu-commander.conf: values of the wrong form read as the defaults; a file that cannot be
// read (a pipe included, which gives no writer) gives the defaults at once and is left as it
// is.
TEST(CommanderFile, ReadsWritesAndNeverWaits) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString conf = folder.filePath("korvu-commander.conf");
    EXPECT_FALSE(CommanderFile::Bool(conf, Setting::CheckWrites));
    EXPECT_EQ(CommanderFile::Bytes(conf, Setting::EditorGeometry), QByteArray());
    CommanderFile::SetBool(conf, Setting::CheckWrites, true);
    CommanderFile::SetBytes(conf, Setting::EditorGeometry, QByteArray("\x01\xd9\x00", 3));
    EXPECT_EQ(contentOf(conf),
              "[Link]\r\ncheckWrites=true\r\n\r\n[ProgramEditor]\r\ngeometry=01d900\r\n\r\n");
    EXPECT_TRUE(CommanderFile::Bool(conf, Setting::CheckWrites));
    EXPECT_EQ(CommanderFile::Bytes(conf, Setting::EditorGeometry), QByteArray("\x01\xd9\x00", 3));

    put(conf, "[Link]\ncheckWrites=yes\n[ProgramEditor]\ngeometry=@ByteArray(\\x1)\n");
    EXPECT_FALSE(CommanderFile::Bool(conf, Setting::CheckWrites));
    EXPECT_EQ(CommanderFile::Bytes(conf, Setting::EditorGeometry), QByteArray());

    QFile::remove(conf);
    ASSERT_EQ(mkfifo(QFile::encodeName(conf).constData(), 0600), 0);
    alarm(60); // a read or write that waits for a writer ends the test program instead
    EXPECT_FALSE(CommanderFile::Bool(conf, Setting::CheckWrites));
    CommanderFile::SetBool(conf, Setting::CheckWrites, true);
    CommanderFile::SetBytes(conf, Setting::EditorGeometry, "\x01");
    EXPECT_EQ(CommanderFile::Bytes(conf, Setting::EditorGeometry), QByteArray());
    alarm(0);
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(conf).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // No folder that may be used: nothing is kept.
    CommanderFile::SetBool({}, Setting::CheckWrites, true);
    EXPECT_FALSE(CommanderFile::Bool({}, Setting::CheckWrites));
}
