#include "PortSettingsFile.h"
#include "TestFiles.h"

#include <QTemporaryDir>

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
