#include "tests/app/FileDialogAnswer.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/TestFiles.h"

#include "link/ReplyJudgement.h"
#include "program/HexCodec.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTimer>

namespace {

const QByteArray AA("\xAA", 1);
// The program in the window and the one the calculator holds: neither holds 0x11 or 0x13.
const QByteArray InWindow("\x07\x05\x0e\x00\x80\xff\x00\x0a", 8);
const QByteArray InCalculator("\x08\x00\x39\x00\x0e\x00", 6);

} // namespace

// The window against the simulator with a program of its own in memory and in the grid.
class CommandFixture : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        ASSERT_TRUE(files.isValid());
        sim.setProgram(InCalculator);
        showProgram(InWindow);
    }

    void showProgram(const QByteArray& program) {
        form->Values.ProgramImage = program;
        form->Values.HexImage = StrToHex(program);
        TForm1::SetLabelText(form->Label4, QString::number(form->FillStepGrid(CodeForm::HexForm)));
    }
    // The program in memory, its hex form, the grid's first rows and the count beside "PC:".
    QString shownProgram() const {
        QStringList parts{QString::fromLatin1(form->Values.ProgramImage.toHex()),
                          QString::fromLatin1(form->Values.HexImage), form->Label4->text()};
        for (int row = 1; row <= 5; ++row)
            parts << cell(0, row) + '|' + cell(1, row) + '|' + cell(2, row);
        return parts.join(' ');
    }
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = files.filePath(name);
        put(path, bytes);
        return path;
    }
    // Runs during the wait of the command that click starts.
    void duringTheWait(int afterMs, std::function<void()> action) {
        QTimer::singleShot(afterMs, form.get(), std::move(action));
    }
    // Every control that bears the state, then the four that never do.
    QList<bool> enabledControls() const {
        QList<bool> flags;
        for (QPushButton* b :
             {form->Button_Open, form->Button_Settings, form->Button1, form->Button2, form->Button3,
              form->Button4, form->Button5, form->Button6, form->Button8, form->Button7})
            flags << b->isEnabled();
        return flags;
    }
    static QList<bool> heldControls() {
        return {false, false, false, false, false, false, true, true, true, true};
    }

    QTemporaryDir files;
};

// A second link command, Open/Close or Settings clicked while a command waits does nothing: the
// calculator sees one command, and the window ends in the state that command leaves.
TEST_F(CommandFixture, AClickDuringAWaitStartsNoOtherCommand) {
    struct Case {
        const char* name;
        QPushButton* TForm1::*first;
        QPushButton* TForm1::*second;
        QByteArray wire;        // after the Connect
        QByteArray programThen; // in the window afterwards
    };
    const Case cases[] = {
        {"Write, Write", &TForm1::Button4, &TForm1::Button4, "S" + InWindow, InWindow},
        {"Read, Write", &TForm1::Button3, &TForm1::Button4, "R", InCalculator},
        {"Write, Read", &TForm1::Button4, &TForm1::Button3, "S" + InWindow, InWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.setProgram(InCalculator);
        showProgram(InWindow);
        connectLinked();
        sim.clearReceived();
        QSignalSpy stored(&sim, &KorvuSimulator::programStored);
        QList<bool> duringWait;
        duringTheWait(250, [&] {
            duringWait = enabledControls();
            click(form.get()->*c.second);
            click(form->Button_Open);
        });
        click(form.get()->*c.first);
        EXPECT_EQ(duringWait, heldControls());
        if (c.wire.startsWith('S')) {
            EXPECT_TRUE(stored.wait(3000));
        }
        QTest::qWait(100);
        EXPECT_EQ(sim.received(), c.wire);
        EXPECT_EQ(sim.program(), c.wire.startsWith('S') ? InWindow : InCalculator);
        EXPECT_EQ(form->Values.ProgramImage, c.programThen);
        EXPECT_TRUE(boxes.empty()) << boxTexts().join(" | ").toStdString();
        EXPECT_TRUE(form->ComPort->Connected());
        EXPECT_EQ(form->Button_Open->text(), "Close");
        EXPECT_TRUE(form->Button_Open->isEnabled());
        EXPECT_TRUE(form->Button_Settings->isEnabled());
        EXPECT_EQ(linkButtons(), portOpenButtons());
    }
}

// Load and Clear during Write's wait run at once: they change the program in memory, not what
// Write sends, and the grid and "PC:" end with the program in memory.
TEST_F(CommandFixture, WriteSendsTheProgramAsItWasAtItsClick) {
    const QString tooLong = file("long.kvu", QByteArray(201, '\x01'));
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        QStringList boxesShown;
        QByteArray programThen;
        QString stepsShown; // beside "PC:" at the end
    };
    const Case cases[] = {
        {"Load of 201 bytes",
         [&] {
             AnswerNextFileDialog(tooLong);
             click(form->Button6);
         },
         {"Datensatz zu groß"}, // Load's own notice, once
         InWindow,
         "4"}, // the refused Load changes nothing
        {"Clear", [&] { click(form->Button8); }, {}, QByteArray(200, '\0'), "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        showProgram(InWindow);
        connectLinked();
        sim.clearReceived();
        QSignalSpy stored(&sim, &KorvuSimulator::programStored);
        duringTheWait(300, c.meanwhile);
        click(form->Button4);
        ASSERT_TRUE(stored.wait(3000));
        EXPECT_EQ(sim.received(), "S" + InWindow);
        EXPECT_EQ(sim.program(), InWindow);
        EXPECT_EQ(boxTexts(), c.boxesShown);
        EXPECT_EQ(form->Values.ProgramImage, c.programThen);
        EXPECT_EQ(form->Label4->text(), c.stepsShown);
        EXPECT_EQ(linkButtons(), portOpenButtons());
    }
}

// A Read that fails keeps the program the user had; a port that vanishes during the wait ends
// the command there, with the port's error alone and no link command usable on the closed port.
TEST_F(CommandFixture, AFailedReadKeepsTheProgramAndLeavesTheWindowClosed) {
    struct Case {
        const char* name;
        bool vanishDuringWait;
        QString error;
    };
    const Case cases[] = {
        {"the send fails", false, "WriteFile function failed (Error: "},
        {"the port vanishes during the wait", true, "ReadFile function failed (Error: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!form->ComPort->Connected()) {
            QString error;
            ASSERT_TRUE(sim.openPty(&error)) << error.toStdString();
            form->ComPort->SetPort(sim.deviceName());
            click(form->Button_Open);
        }
        boxes.clear();
        connectLinked();
        const QString before = shownProgram();
        if (c.vanishDuringWait) {
            sim.setReplyDelay(5000);
            duringTheWait(300, [&] { sim.close(); });
            click(form->Button3);
        } else {
            // Past Read's listen after the link, so that "R" is sent at the click.
            QTest::qWait(ListenBeforeCommandMs + 50);
            sim.close();
            form->Button3->click(); // at once: the window has not seen the line go
        }
        QTest::qWait(300); // room for a late error or notice
        // The command's own failure first; the line's going may be reported after it, but no
        // notice of the command comes.
        ASSERT_FALSE(boxes.empty());
        EXPECT_TRUE(boxes[0].text.startsWith(c.error)) << boxes[0].text.toStdString();
        if (c.vanishDuringWait) {
            EXPECT_EQ(boxes.size(), 1u) << boxTexts().join(" | ").toStdString();
        }
        for (const Box& b : boxes)
            EXPECT_EQ(b.caption, "Trelvan") << b.text.toStdString();
        EXPECT_EQ(shownProgram(), before);
        EXPECT_FALSE(form->ComPort->Connected());
        EXPECT_EQ(form->Button_Open->text(), "Open");
        EXPECT_EQ(linkButtons(), portClosedButtons());
        EXPECT_TRUE(form->Button_Open->isEnabled());
        sim.setReplyDelay(0);
    }
}

// Under Software flow the line takes 0x11 and 0x13 as its own: Write refuses a program that holds
// them before it sends anything, and Read says that such bytes cannot have come. Real boxes.
TEST_F(CommandFixture, SoftwareFlowGuardsTheBytesTheLineTakesForItself) {
    SetBoxHook({});
    struct SeenBox {
        QString caption, text;
        QMessageBox::Icon icon;
        int buttons;
    };
    std::vector<SeenBox> seen;
    const WhenOpens<QMessageBox> answer(
        [&](QMessageBox& box) {
            seen.push_back({box.windowTitle(), box.text(), box.icon(), int(box.buttons().size())});
            box.button(QMessageBox::Ok)->click();
        },
        WhenOpens<QMessageBox>::EveryTime);
    form->ComPort->SetFlowControl(fcSoftware);

    // The line takes the closing XOFF for itself and stops our output; Read starts it again, so
    // the next Connect goes out.
    sim.setProgram(InCalculator + "\x13");
    connectLinked();
    click(form->Button3);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "Error");
    EXPECT_EQ(seen[0].text, "Bei Flow control Software können Bytes 11 und 13 nicht ankommen!");
    EXPECT_EQ(seen[0].icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen[0].buttons, 1);
    EXPECT_EQ(form->Values.ProgramImage, InCalculator);
    EXPECT_EQ(linkButtons(), portOpenButtons());

    seen.clear();
    connectLinked();
    sim.clearReceived();
    const QByteArray binary("\x01\x11\x02\x00\x03\x00\x13\x13\x04", 9); // steps 0 and 3, twice
    showProgram(binary);
    click(form->Button4);
    QTest::qWait(200);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "Error");
    EXPECT_EQ(seen[0].text, "Bytes 11 und 13 gehen bei Flow control Software verloren (Schritt "
                            "0, 3). Bitte None oder Hardware wählen!");
    EXPECT_EQ(seen[0].icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen[0].buttons, 1);
    EXPECT_EQ(sim.received(), ""); // not even the command byte
    EXPECT_EQ(linkButtons(), linkedButtons());
    EXPECT_EQ(form->Values.ProgramImage, binary);

    // A program without them goes out as always.
    seen.clear();
    showProgram(InWindow);
    QSignalSpy stored(&sim, &KorvuSimulator::programStored);
    click(form->Button4);
    ASSERT_TRUE(stored.wait(3000));
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(sim.received(), "S" + InWindow);
    EXPECT_EQ(linkButtons(), portOpenButtons());
}

// A line that keeps sending while the port is open: RxBuffer keeps the first 64 KiB, the rest is
// counted, and the next Open or Connect starts afresh.
TEST_F(CommandFixture, BytesNobodyAskedForAreCappedAndCounted) {
    constexpr qsizetype flood = 300000;
    const QByteArray bytes = QByteArray("\x01\x02\x03\x04\x05").repeated(flood / 5);
    sim.sendUnsolicited(bytes);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Values.RxReceived() == flood; }, 10000))
        << form->Values.RxReceived();
    EXPECT_EQ(form->Values.RxBuffer, bytes.left(LinkCommands::RxBufferCap));
    EXPECT_EQ(form->Values.RxOverflow, flood - LinkCommands::RxBufferCap);
    EXPECT_EQ(form->Values.RxCount, quint16(flood));
    EXPECT_EQ(shownProgram().left(16), QString::fromLatin1(InWindow.toHex()));

    // Close and Open start afresh, and so does Connect.
    click(form->Button_Open);
    click(form->Button_Open);
    EXPECT_EQ(form->Values.RxReceived(), 0);
    sim.sendUnsolicited(bytes);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Values.RxReceived() == flood; }, 10000));
    // Once the line has been quiet for a pause: bytes still coming would be a line that talks.
    QTest::qWait(UnaskedPauseMs);
    connectLinked();
    EXPECT_EQ(form->Values.RxBuffer, KorvuSimulator::defaultVersion());
    EXPECT_EQ(form->Values.RxOverflow, 0);
    EXPECT_EQ(form->Label1->text(), "KORVU 1.0");
}
