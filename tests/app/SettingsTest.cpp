#include "tests/app/WindowFixture.h"
#include "tests/support/TestFiles.h"

#include "app/TSetupDialog.h"
#include "link/ReplyJudgement.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <functional>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {} // namespace

// terminal.ini as the window reads it at start and writes it at close. Each case starts a new
// window on the file it leaves.
class SettingsFile : public WindowFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(settings.isValid());
        ini = settings.filePath("terminal.ini");
        WindowFixture::SetUp();
    }
    void restartWith(const QByteArray& content) {
        form.reset();
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        makeForm();
    }
    QString ini;
};

TEST_F(SettingsFile, FirstStartUsesTheDefaultsAndTheCloseWritesThem) {
    EXPECT_EQ(form->ComPort->Port(), "COM1");
    EXPECT_EQ(form->ComPort->BaudRate(), br9600); // the design's 1200 does not survive the start
    EXPECT_EQ(form->ComPort->FlowControl(), fcNone);
    EXPECT_FALSE(form->ComPort->DiscardNull());
    form->close();
    EXPECT_EQ(contentOf(ini),
              "[ComPort]\r\nComPort=COM1\r\nBaudRate=9600\r\nFlowControl=None\r\n\r\n");
    EXPECT_EQ(QDir(settings.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"terminal.ini"});
    form->close(); // a second close writes nothing
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SettingsFile, ValuesAreReadForgivinglyAndWrittenBackInTheirPlaces) {
    struct Case {
        QByteArray file;
        QString port;
        TBaudRate baud;
        TFlowControl flow;
        QByteArray written;
    };
    const Case cases[] = {
        {"; mine\r\n[other]\r\nx=1\r\n[comport]\r\nbaudrate= 19200\r\nFlowControl=hardware\r\n"
         "ComPort=COM12\r\n",
         "COM12", br19200, fcHardware,
         "[other]\r\nx=1\r\n\r\n[comport]\r\nbaudrate=19200\r\nFlowControl=Hardware\r\n"
         "ComPort=COM12\r\n\r\n"},
        {"[ComPort]\nBaudRate=19.200\nFlowControl=xyz\nComPort=/dev/ttyUSB0\n", "/dev/ttyUSB0",
         br9600, fcNone,
         "[ComPort]\r\nBaudRate=9600\r\nFlowControl=None\r\nComPort=/dev/ttyUSB0\r\n\r\n"},
        {"[ComPort]\r\nBaudRate=Custom\r\nFlowControl=Custom\r\n", "COM1", brCustom, fcNone,
         "[ComPort]\r\nBaudRate=Custom\r\nFlowControl=None\r\nComPort=COM1\r\n\r\n"},
        {QByteArray("\xff\x00garbage\r[ComPort\n\x80\x81", 15), "COM1", br9600, fcNone,
         "[ComPort]\r\nComPort=COM1\r\nBaudRate=9600\r\nFlowControl=None\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        restartWith(c.file);
        EXPECT_EQ(form->ComPort->Port(), c.port);
        EXPECT_EQ(form->ComPort->BaudRate(), c.baud);
        EXPECT_EQ(form->ComPort->FlowControl(), c.flow);
        form->close();
        EXPECT_EQ(contentOf(ini), c.written);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SettingsFile, AnUnreadableFileIsReportedAndNeverWritten) {
    form.reset();
    ASSERT_TRUE(QDir(settings.path()).mkdir("terminal.ini")); // cannot be read as a file
    makeForm();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Trelvan");
    EXPECT_TRUE(
        boxes[0].text.startsWith(QString("Datei %1 kann nicht geöffnet werden. ")
                                     .arg(QDir(settings.path()).absoluteFilePath("terminal.ini"))))
        << boxes[0].text.toStdString();
    EXPECT_EQ(form->ComPort->BaudRate(), br1200); // the design's value stays
    // The rest of the start still happened: zero bytes are kept, the grid has its header.
    EXPECT_FALSE(form->ComPort->DiscardNull());
    EXPECT_EQ(cell(1, 0), "Code");
    form->close();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(QFileInfo(ini).isDir());
}

TEST_F(SettingsFile, AFileThatCannotBeWrittenAtTheCloseKeepsItsContent) {
    restartWith("[ComPort]\r\nBaudRate=4800\r\n");
    // What was a file is now a folder in the way: the new content cannot take its place.
    ASSERT_TRUE(QFile::remove(ini));
    ASSERT_TRUE(QDir(settings.path()).mkpath("terminal.ini/keep"));
    form->close();
    ASSERT_EQ(boxes.size(), 1u);
    // The system's reason, once, after the path.
    EXPECT_EQ(boxes[0].text, QString("Datei \"%1\" kann nicht erstellt werden. Is a directory.")
                                 .arg(QDir(settings.path()).absoluteFilePath("terminal.ini")));
    EXPECT_FALSE(form->isVisible()); // the window closes all the same
    EXPECT_TRUE(QFileInfo(settings.filePath("terminal.ini/keep")).isDir());
}

// Another program changes terminal.ini while the window runs: at the close the three keys go
// into the file as it is then, and what the other program wrote stays.
TEST_F(SettingsFile, ChangesOfAnotherProgramWhileTheWindowRunsStay) {
    restartWith("[ComPort]\r\nBaudRate=4800\r\n");
    put(ini, "[ComPort]\r\nBaudRate=4800\r\nComment=mine\r\n[Other]\r\nKey=value\r\n");
    form->ComPort->SetBaudRate(br19200);
    form->close();
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(" | ").toStdString();
    EXPECT_EQ(contentOf(ini), "[ComPort]\r\nBaudRate=19200\r\nComment=mine\r\nComPort=COM1\r\n"
                              "FlowControl=None\r\n\r\n[Other]\r\nKey=value\r\n\r\n");
}

// A settings folder that is not the user's alone: one message at start, the design's settings,
// and nothing read or written.
TEST_F(SettingsFile, ARefusedFolderIsNeitherReadNorWritten) {
    restartWith("[ComPort]\r\nBaudRate=4800\r\n");
    form.reset();
    boxes.clear();
    form = std::make_unique<TForm1>(nullptr, settings.path(), "refused: the reason");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Trelvan");
    EXPECT_EQ(boxes[0].text, "refused: the reason.");
    EXPECT_EQ(form->ComPort->BaudRate(), br1200); // the design's value, not the file's
    EXPECT_EQ(cell(1, 0), "Code");                // the rest of the start happened
    form->close();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(contentOf(ini), "[ComPort]\r\nBaudRate=4800\r\n");
}

// The setup dialog, answered without a person.
class SetupDialog : public LinkFixture {
protected:
    // Settings, then OK in the real dialog once choose() has set its lists.
    void settingsOk(const std::function<void(TSetupDialog&)>& choose) {
        EXPECT_TRUE(clickAndAnswer<TSetupDialog>(form->Button_Settings, [&](TSetupDialog& dialog) {
            choose(dialog);
            QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                              Qt::LeftButton);
        }));
    }

    speed_t lineSpeed() const {
        termios tio{};
        EXPECT_EQ(tcgetattr(sim.ptySlaveDescriptor(), &tio), 0);
        return cfgetospeed(&tio);
    }
};

// The demo's port is a pseudo-terminal, which has no modem-control lines and refuses parity.
// Settings, then OK, in each state: the port and the window stay as they were and the new
// settings hold on the line; a refused setting says so once and the link goes on.
TEST_F(SetupDialog, OkInEveryStateKeepsThePseudoTerminalLine) {
    // PortOpen, nothing changed; a byte that arrives while the dialog is open is taken in.
    settingsOk([this](TSetupDialog&) {
        sim.sendUnsolicited("Q");
        EXPECT_TRUE(QTest::qWaitFor([this] { return form->Values.RxCount == 1; }, 2000));
    });
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(" | ").toStdString();
    EXPECT_TRUE(form->ComPort->Connected());
    EXPECT_EQ(linkButtons(), portOpenButtons());
    EXPECT_EQ(form->Values.RxBuffer, "Q");

    // Linked, nothing changed, then a new baud rate. The stray byte lies a pause back: bytes
    // still coming as Connect goes out tell of a line that talks unasked.
    QTest::qWait(UnaskedPauseMs);
    connectLinked();
    settingsOk([](TSetupDialog&) {});
    settingsOk([](TSetupDialog& dialog) { dialog.BaudRateList->setCurrentText("19200"); });
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(" | ").toStdString();
    EXPECT_TRUE(form->ComPort->Connected());
    EXPECT_EQ(form->ComPort->BaudRate(), br19200);
    EXPECT_EQ(lineSpeed(), speed_t(B19200));
    EXPECT_EQ(linkButtons(), linkedButtons());
    EXPECT_EQ(form->Label1->text(), "KORVU 1.0");

    // Even parity: one error box; the link stays and Read works.
    settingsOk([](TSetupDialog& dialog) { dialog.ParityList->setCurrentText("Even"); });
    EXPECT_EQ(boxTexts(), QStringList{"SetCommState function failed (Error: 22)"});
    EXPECT_TRUE(form->ComPort->Connected());
    EXPECT_EQ(linkButtons(), linkedButtons());
    sim.setProgram("\x01\x02\x03\x04");
    click(form->Button3);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(form->Label4->text(), "2");
    EXPECT_EQ(linkButtons(), portOpenButtons());

    // PortClosed: the choices wait for the next Open.
    boxes.clear();
    click(form->Button_Open);
    settingsOk([](TSetupDialog& dialog) {
        dialog.ParityList->setCurrentText("None");
        dialog.BaudRateList->setCurrentText("1200");
    });
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(" | ").toStdString();
    EXPECT_EQ(linkButtons(), portClosedButtons());
    click(form->Button_Open);
    EXPECT_TRUE(form->ComPort->Connected());
    EXPECT_EQ(lineSpeed(), speed_t(B1200));
    connectLinked();
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SetupDialog, ANewPortWhileLinkedReopensAndEndsTheLink) {
    KorvuSimulator other;
    ASSERT_TRUE(other.openPty());
    connectLinked();
    const TComPort::Settings before = form->ComPort->CurrentSettings();

    TSetupDialog::SetHook([&](TSetupDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Setup");
        EXPECT_EQ(dialog.PortList->currentText(), sim.deviceName());
        EXPECT_EQ(dialog.BaudRateList->currentText(), "9600");
        EXPECT_EQ(dialog.FlowControlList->currentText(), "None");
        EXPECT_EQ(dialog.BaudRateList->count(), 29);
        dialog.ParityList->setCurrentText("Even");
        return false; // Cancel
    });
    click(form->Button_Settings);
    EXPECT_EQ(form->ComPort->CurrentSettings(), before);
    EXPECT_EQ(linkButtons(), linkedButtons());

    TSetupDialog::SetHook([&](TSetupDialog& dialog) {
        dialog.PortList->setEditText(other.deviceName()); // typed: pseudo-terminals are not listed
        dialog.BaudRateList->setCurrentText("19200");
        return true;
    });
    click(form->Button_Settings);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(form->ComPort->Connected());
    EXPECT_EQ(form->ComPort->Port(), other.deviceName());
    EXPECT_EQ(form->ComPort->BaudRate(), br19200);
    EXPECT_EQ(linkButtons(), portOpenButtons());
    EXPECT_EQ(form->Button_Open->text(), "Close");
    EXPECT_EQ(form->Label1->text(), "");
    EXPECT_EQ(form->Values.RxCount, 0);

    // A new port that cannot be opened leaves the window closed and says why.
    TSetupDialog::SetHook([&](TSetupDialog& dialog) {
        dialog.PortList->setEditText("/dev/korvu-no-such-port");
        return true;
    });
    click(form->Button_Settings);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to open com port (Error: 2)");
    EXPECT_TRUE(boxes[0].details.startsWith("There is no port /dev/korvu-no-such-port."))
        << boxes[0].details.toStdString();
    EXPECT_FALSE(form->ComPort->Connected());
    EXPECT_EQ(form->Button_Open->text(), "Open");
    EXPECT_EQ(linkButtons(), portClosedButtons());
}

// Lines another program wrote twice come back unchanged at the close.
TEST_F(SettingsFile, RepeatedKeysAndSectionsSurviveTheClose) {
    const QByteArray content = "[ComPort]\r\nBaudRate=19200\r\nbaudrate=38400\r\nComPort=COM3\r\n"
                               "FlowControl=None\r\n\r\n[COMPORT]\r\nComPort=COM4\r\n\r\n";
    restartWith(content);
    EXPECT_EQ(form->ComPort->Port(), "COM3");
    EXPECT_EQ(form->ComPort->BaudRate(), br19200);
    form->close();
    EXPECT_EQ(contentOf(ini), content);
    EXPECT_TRUE(boxes.empty());
}

// A pipe in place of terminal.ini, or a file far larger than settings need, is refused at the
// start like an unreadable file, and left as it is at the close.
TEST_F(SettingsFile, APipeOrAHugeFileIsRefusedAndLeftAlone) {
    const QByteArray huge(1024 * 1024 + 1, ';');
    const QString pipe = settings.filePath("pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct Case {
        std::function<void()> make, expectUntouched;
    };
    const Case cases[] = {
        {[&] { ASSERT_TRUE(QFile::link(pipe, ini)); },
         [&] {
             EXPECT_EQ(QFileInfo(ini).symLinkTarget(), pipe);
             struct stat st {};
             ASSERT_EQ(stat(QFile::encodeName(pipe).constData(), &st), 0);
             EXPECT_TRUE(S_ISFIFO(st.st_mode));
         }},
        {[&] {
             QFile f(ini);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             ASSERT_EQ(f.write(huge), huge.size());
         },
         [&] { EXPECT_EQ(contentOf(ini), huge); }},
    };
    for (const Case& c : cases) {
        form.reset();
        boxes.clear();
        QFile::remove(ini);
        c.make();
        alarm(60); // a start that waits for a writer ends the test program instead of hanging
        makeForm();
        alarm(0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Trelvan");
        const QString prefix = QString("Datei %1 kann nicht geöffnet werden. ")
                                   .arg(QDir(settings.path()).absoluteFilePath("terminal.ini"));
        EXPECT_TRUE(boxes[0].text.startsWith(prefix)) << boxes[0].text.toStdString();
        EXPECT_GT(boxes[0].text.size(), prefix.size() + 1) << "no reason given";
        EXPECT_EQ(form->ComPort->BaudRate(), br1200); // the design's value stays
        EXPECT_EQ(cell(1, 0), "Code");                // the rest of the start happened
        form->close();
        EXPECT_EQ(boxes.size(), 1u);
        c.expectUntouched();
    }
}
