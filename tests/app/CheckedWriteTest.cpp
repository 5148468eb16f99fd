#include "tests/app/FileDialogAnswer.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/TestFiles.h"

#include "app/FeedbackNote.h"
#include "app/TerminationSignals.h"
#include "program/HexCodec.h"

#include <QSignalSpy>
#include <csignal>

namespace {

const QByteArray AA("\xAA", 1);
const QByteArray Written("\x07\x05\x0e\x00\x80\xff\x00\x0a", 8);
const QByteArray Loaded("\x39\x00\x0e\x00", 4);
const QString CheckEntry = QStringLiteral("Schreiben und prüfen");

} // namespace

// "Schreiben und prüfen", off at first and kept in korvu-commander.conf: two windows write at
// once, each then reads the program back. Where the calculator stored it whole, the window says
// "Geschrieben und geprüft: 4 Schritte" in its note; where it stored a byte wrong, an error box
// names the first step that differs. A Load during Write's wait changes nothing of what is sent and
// checked, and after the command the grid and "PC:" show the program in memory, the loaded one.
TEST_F(LinkFixture, AWriteIsReadBackAndComparedWhereTheCheckIsOn) {
    QAction* check = GridAction(*form, CheckEntry);
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->isCheckable());
    EXPECT_FALSE(check->isChecked());
    check->trigger();
    EXPECT_TRUE(contentOf(form->UserSettingsFile()).contains("checkWrites=true"));

    // A second window starts with the check on, from the file.
    KorvuSimulator corrupting;
    corrupting.setCorruptStoredByte(2);
    ASSERT_TRUE(corrupting.openPty());
    TForm1 other(nullptr, settings.path());
    other.show();
    ASSERT_TRUE(GridAction(other, CheckEntry)->isChecked());
    other.ComPort->SetPort(corrupting.deviceName());
    other.Button_Open->click();
    ASSERT_TRUE(other.ComPort->Connected());

    QTemporaryDir files;
    const QString loaded = files.filePath("loaded.kvu");
    put(loaded, Loaded);
    for (TForm1* window : {form.get(), &other}) {
        window->Values.ProgramImage = Written;
        window->Values.HexImage = StrToHex(Written);
        QTest::mouseClick(window->Button1, Qt::LeftButton);
    }
    const auto idle = [&] { return !form->LinkCommandRunning() && !other.LinkCommandRunning(); };
    ASSERT_TRUE(QTest::qWaitFor(idle, 5000));
    ASSERT_TRUE(other.Button4->isEnabled());
    ASSERT_EQ(linkButtons(), linkedButtons());
    for (TForm1* window : {form.get(), &other})
        QTest::mouseClick(window->Button4, Qt::LeftButton);
    QTimer::singleShot(300, form.get(), [&] { form->LoadProgramFile(loaded); });
    ASSERT_TRUE(QTest::qWaitFor(idle, 15000));

    // The good check says so without a box; the bad one in an error box.
    ASSERT_EQ(boxes.size(), 1u) << boxTexts().join(" | ").toStdString();
    const Box& bad = boxes[0];
    ASSERT_NE(form->Feedback, nullptr);
    EXPECT_EQ(form->Feedback->text(), "Geschrieben und geprüft: 4 Schritte");
    EXPECT_TRUE(other.Feedback == nullptr || other.Feedback->isHidden());
    EXPECT_EQ(bad.text, "Prüfung fehlgeschlagen: Schritt 1 geschrieben 0E 00, gelesen F1 00.");
    EXPECT_EQ(bad.caption, "Trelvan");
    EXPECT_EQ(bad.icon, QMessageBox::Critical);

    const QByteArray exchange = AA + "S" + Written + AA + "R";
    EXPECT_EQ(sim.received().toHex(' '), exchange.toHex(' '));
    EXPECT_EQ(corrupting.received().toHex(' '), exchange.toHex(' '));
    EXPECT_EQ(sim.program(), Written);
    // The program in memory is the loaded one, and the grid and "PC:" show it.
    EXPECT_EQ(form->Values.ProgramImage, Loaded);
    EXPECT_EQ(form->Label4->text(), "2");
    EXPECT_EQ(cell(1, 1), "39");
    EXPECT_EQ(cell(1, 3), "");
    EXPECT_EQ(other.Values.ProgramImage, Written);
    EXPECT_EQ(other.Label4->text(), "4");
    for (TForm1* window : {form.get(), &other}) {
        EXPECT_FALSE(window->LinkCommandRunning());
        EXPECT_EQ(window->Label1->text(), "");
    }
    EXPECT_EQ(linkButtons(), portOpenButtons());

    check->trigger();
    EXPECT_TRUE(contentOf(form->UserSettingsFile()).contains("checkWrites=false"));
}

// A calculator that takes the program half a second late, on a device of which the window's
// port is the last handle: a close asked for during Write's wait, and a stop signal right after
// the program has gone, both end the window with the whole program in the calculator. The
// close lets the line keep what the calculator has not read yet.
TEST_F(WindowFixture, ACloseRightAfterWriteLeavesTheWholeProgramForALateReader) {
    const QByteArray program = allByteValues(0, 199);
    for (const bool bySignal : {false, true}) {
        SCOPED_TRACE(bySignal ? "stop signal right after the send" : "close during the wait");
        KorvuSimulator late;
        late.setReadLate(500);
        ASSERT_TRUE(late.openPty());
        ASSERT_EQ(late.ptySlaveDescriptor(), -1);
        QSignalSpy stored(&late, &KorvuSimulator::programStored);
        if (!form)
            makeForm();
        form->ComPort->SetPort(late.deviceName());
        click(form->Button_Open);
        ASSERT_TRUE(form->ComPort->Connected());
        click(form->Button1);
        ASSERT_EQ(linkButtons(), linkedButtons());
        form->Values.ProgramImage = program;

        TerminationSignals endSignals;
        ASSERT_TRUE(endSignals.isWatching());
        QObject::connect(&endSignals, &TerminationSignals::requested, form.get(),
                         [this] { form->CloseForSignal(); });
        if (bySignal)
            QObject::connect(form.get(), &TForm1::LinkCommandEnded, form.get(),
                             [] { ::raise(SIGTERM); });
        else
            QTimer::singleShot(300, form.get(), [this] { form->close(); });
        QTimer::singleShot(0, form.get(),
                           [this] { QTest::mouseClick(form->Button4, Qt::LeftButton); });
        EXPECT_EQ(runUntilTheWindowCloses(10000), 0);
        form.reset();

        ASSERT_TRUE(stored.wait(3000));
        EXPECT_EQ(late.program().size(), program.size());
        EXPECT_EQ(late.program(), program);
        EXPECT_EQ(late.received(), AA + "S" + program);
    }
}
