#include "tests/app/WindowFixture.h"

#include "app/ProgramOrigin.h"

namespace {

const QByteArray AA("\xAA", 1);
const QByteArray Program("\x07\x05\x0e\x00\x80\xff\x00\x0a", 8);

} // namespace

// "Vom Rechner lesen" (F5) and "Zum Rechner schreiben" (F6): Open where the port is closed,
// Connect, then Read or Write, against a simulated calculator whose port the window has not
// opened yet.
class OneStepFixture : public SimulatorFixture {
protected:
    // The key pressed as a person presses it; returns once the whole transfer has ended.
    void press(Qt::Key key) {
        PressKeys(form->StringGrid1, key);
        waitForTheCommand();
        QTest::qWait(50); // the last bytes reach the simulator
    }
    void setProgram(const QByteArray& program) {
        form->ReplaceProgram(program, ProgramOrigin::File);
    }
};

TEST_F(OneStepFixture, F5OpensConnectsAndReads) {
    sim.setProgram(Program);
    press(Qt::Key_F5);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(" | ").toStdString();
    EXPECT_TRUE(form->ComPort->Connected());
    EXPECT_EQ(sim.received(), AA + "R");
    EXPECT_EQ(form->Values.ProgramImage, Program);
    EXPECT_EQ(cell(1, 1), "07");
    EXPECT_EQ(form->Label4->text(), "4");
    EXPECT_EQ(linkButtons(), portOpenButtons());

    // Once more with the port open: no second Open, the same two steps.
    sim.clearReceived();
    press(Qt::Key_F5);
    EXPECT_EQ(sim.received(), AA + "R");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(OneStepFixture, F6OpensConnectsAndWrites) {
    setProgram(Program);
    press(Qt::Key_F6);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(" | ").toStdString();
    EXPECT_EQ(sim.received(), AA + "S" + Program);
    // The calculator stores the program once the line has been quiet for a moment.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim.program() == Program; }, 5000));
    EXPECT_EQ(linkButtons(), portOpenButtons());
    // The menu entry does what the key does.
    sim.clearReceived();
    QAction* entry = GridAction(*form, "Zum Rechner schreiben");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->shortcut(), QKeySequence(Qt::Key_F6));
    entry->trigger();
    waitForTheCommand();
    QTest::qWait(50);
    EXPECT_EQ(sim.received(), AA + "S" + Program);
}

// Each step that fails ends the transfer with that step's own message, and nothing after it is
// sent.
TEST_F(OneStepFixture, EachStepThatFailsEndsTheTransferWithItsOwnMessage) {
    struct Case {
        const char* name;
        Qt::Key key;
        std::function<void()> arrange;
        QString caption, text; // the box, its text's beginning
        QByteArray sent;
        bool portOpen;
    };
    const QString missing = settings.filePath("no-such-port");
    const std::vector<Case> cases{
        {"Open", Qt::Key_F5, [&] { form->ComPort->SetPort(missing); }, "Trelvan", "", QByteArray(),
         false},
        {"Connect", Qt::Key_F6, [&] { sim.setSilent(true); }, "Error", "Korvu antwortet nicht!", AA,
         true},
        {"Read", Qt::Key_F5, [&] { sim.setProgram({}); }, "Error", "Keine Daten empfangen!",
         AA + "R", true},
        {"Write's check", Qt::Key_F6,
         [&] {
             GridAction(*form, "Schreiben und prüfen")->setChecked(true);
             sim.setCorruptStoredByte(2);
         },
         "Trelvan", "Prüfung fehlgeschlagen: Schritt 1", AA + "S" + Program + AA + "R", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form = std::make_unique<TForm1>(nullptr, settings.path());
        form->show();
        form->ComPort->SetPort(sim.deviceName());
        sim.setSilent(false);
        sim.setCorruptStoredByte(-1);
        sim.setProgram(Program);
        setProgram(Program);
        c.arrange();
        sim.clearReceived();
        boxes.clear();
        press(c.key);
        ASSERT_EQ(boxes.size(), 1u) << boxTexts().join(" | ").toStdString();
        EXPECT_EQ(boxes[0].caption, c.caption);
        EXPECT_TRUE(boxes[0].text.startsWith(c.text)) << boxes[0].text.toStdString();
        EXPECT_EQ(sim.received().toHex(' '), c.sent.toHex(' '));
        EXPECT_EQ(form->ComPort->Connected(), c.portOpen);
        // The window's state is one of its own: no link left half made.
        EXPECT_EQ(linkButtons(), c.portOpen ? portOpenButtons() : portClosedButtons());
        GridAction(*form, "Schreiben und prüfen")->setChecked(false);
    }
}
