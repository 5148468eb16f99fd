#include "tests/app/FileDialogAnswer.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/TestFiles.h"

#include "program/HexCodec.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QSignalSpy>

namespace {

const QByteArray Program("\x07\x05\x0e\x00\x80\xff\x00\x0a", 8);
// A person keeps a menu, box or dialog open at most this long.
constexpr int HeldMs = 3000;

} // namespace

// The window's own loop keeps running menus, boxes and dialogs that a person opens while a link
// command waits; the command's steps come at their time all the same.
class TimedStepsFixture : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        ASSERT_TRUE(files.isValid());
        SetBoxHook({}); // real boxes
        form->Values.ProgramImage = Program;
        form->Values.HexImage = StrToHex(Program);
    }

    // A right click on the grid: the context menu runs its own loop until it is closed.
    void rightClickTheGrid() {
        QWidget* viewport = form->StringGrid1->viewport();
        const QPoint at(20, 20);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
    }
    static bool menuOpen() { return OpenModal<QMenu>() != nullptr; }
    static void closeMenu() {
        if (QMenu* menu = OpenModal<QMenu>())
            menu->close();
    }

    QTemporaryDir files;
};

// Write's program goes out 1000 ms after "S" while a person holds a nested loop open until the
// calculator holds the program (3 s at most), whichever kind: the context menu, a notice box, the
// Load dialog, and the error box of a close whose settings file cannot be written. The calculator
// holds the program; the window ends as after any Write, or is gone once the box is closed when it
// was being closed.
TEST_F(TimedStepsFixture, WritesProgramGoesOutOnTimeWhateverLoopIsOpen) {
    const QString tooLong = files.filePath("long.kvu");
    put(tooLong, QByteArray(201, '\x01'));
    const QString ini = settings.filePath("terminal.ini");
    struct Case {
        const char* name;
        std::function<void()> open; // returns once the person has closed it again
        std::function<bool()> isOpen;
        std::function<void()> close;
        bool windowGoes;
    };
    const auto boxOpen = [] { return OpenModal<QMessageBox>() != nullptr; };
    const auto pressOk = [] {
        if (QMessageBox* box = OpenModal<QMessageBox>())
            box->button(QMessageBox::Ok)->click();
    };
    const Case cases[] = {
        {"context menu", [this] { rightClickTheGrid(); }, &menuOpen, &closeMenu, false},
        {"notice box",
         [&] {
             AnswerNextFileDialog(tooLong); // Load's own notice: "Datensatz zu groß"
             QTest::mouseClick(form->Button6, Qt::LeftButton);
         },
         boxOpen, pressOk, false},
        {"Load dialog",
         [this] {
             TFileDialog::SetHook([](QFileDialog&) {}); // the person looks, and takes time
             QTest::mouseClick(form->Button6, Qt::LeftButton);
         },
         [] { return OpenModal<QFileDialog>() != nullptr; },
         [] {
             if (QFileDialog* dialog = OpenModal<QFileDialog>())
                 dialog->reject();
         },
         false},
        {"the close's error box",
         [&] {
             ASSERT_TRUE(QDir().mkpath(ini + "/keep")); // a folder in the file's place
             form->close();
         },
         boxOpen, pressOk, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFileDialog::SetHook({});
        connectLinked();
        sim.clearReceived();
        QSignalSpy stored(&sim, &KorvuSimulator::programStored);
        bool openInTheWait = false, openAtFirstByte = false, opened = false, closing = false,
             closedAgain = false;
        const QMetaObject::Connection watch = QObject::connect(
            &sim, &KorvuSimulator::programBegun, [&] { openAtFirstByte = c.isOpen(); });
        // The person closes it again once the calculator holds the program, or after HeldMs.
        QTimer holding;
        holding.setSingleShot(true);
        QObject::connect(&holding, &QTimer::timeout, [&] {
            opened = c.isOpen();
            closing = true;
            c.close();
        });
        QObject::connect(&sim, &KorvuSimulator::programStored, &holding, [&] { holding.start(0); });
        // After Write's listen, once "S" has gone.
        QTimer::singleShot(400, form.get(), [&] {
            holding.start(HeldMs);
            c.open();
            closedAgain = true;
        });
        // Opened during the wait, not held back until the command has ended.
        QTimer::singleShot(700, form.get(), [&] { openInTheWait = c.isOpen(); });
        QTest::mouseClick(form->Button4, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return closing && closedAgain && !stored.isEmpty() && !form->LinkCommandRunning();
            },
            HeldMs + 5000));
        QObject::disconnect(watch);

        EXPECT_TRUE(opened);
        EXPECT_TRUE(openInTheWait);
        EXPECT_TRUE(openAtFirstByte);
        EXPECT_NEAR(sim.programDelayMs(), LinkCommands::WriteWaitMs, 50);
        EXPECT_EQ(sim.received().toHex(' '), ("S" + Program).toHex(' '));
        EXPECT_EQ(sim.program().toHex(' '), Program.toHex(' '));
        EXPECT_EQ(form->Values.ProgramImage, Program);
        EXPECT_EQ(linkButtons(), portOpenButtons());
        EXPECT_EQ(form->Label4->text(), "4");
        EXPECT_EQ(form->Label1->text(), "");
        EXPECT_EQ(form->isVisible(), !c.windowGoes);
    }
}

// Connect and Read judge when their wait ends, with the grid's context menu still open: the link
// is made, or the program taken, while the menu is up. A Clear clicked during Read's wait runs at
// once, and Read's program replaces it when Read ends.
TEST_F(TimedStepsFixture, ConnectAndReadJudgeAtTheirTimeWithAMenuOpen) {
    const QByteArray inCalculator("\x08\x00\x39\x00\x0e\x00", 6);
    sim.setProgram(inCalculator);
    struct Seen {
        bool menuOpen = false;
        bool running = true;
        QList<bool> buttons;
        QString version, steps;
        QByteArray program;
    };
    struct Case {
        const char* name;
        QPushButton* TForm1::*button;
        int waitMs;
        QList<bool> buttons;
        QString version, steps;
        QByteArray program;
    };
    const Case cases[] = {
        {"Connect", &TForm1::Button1, LinkCommands::ConnectWaitMs, linkedButtons(), "KORVU 1.0", "",
         QByteArray(200, '\0')},
        {"Read", &TForm1::Button3, LinkCommands::ReadWaitMs, portOpenButtons(), "", "3",
         inCalculator},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray programDuringWait;
        Seen seen;
        bool looked = false;
        QTimer::singleShot(100, form.get(), [&] {
            form->Button8->click(); // Clear
            programDuringWait = form->Values.ProgramImage;
        });
        QTimer::singleShot(200, form.get(), [&] {
            // Once the command has judged, the person looks and closes the menu.
            QTimer::singleShot(c.waitMs + 300, form.get(), [&] {
                seen = {menuOpen(),           form->LinkCommandRunning(),
                        linkButtons(),        form->Label1->text(),
                        form->Label4->text(), form->Values.ProgramImage};
                looked = true;
                closeMenu();
            });
            rightClickTheGrid();
        });
        QTest::mouseClick(form.get()->*c.button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return looked && !menuOpen(); }, 10000));

        EXPECT_EQ(programDuringWait, QByteArray(200, '\0'));
        EXPECT_TRUE(seen.menuOpen);
        EXPECT_FALSE(seen.running);
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_EQ(seen.version, c.version);
        EXPECT_EQ(seen.steps, c.steps);
        EXPECT_EQ(seen.program.toHex(' '), c.program.toHex(' '));
        EXPECT_FALSE(form->LinkCommandRunning());
    }
}

// A close during Connect's wait while the Save dialog is open: the settings are written at once,
// the dialog stays until the person answers it, the program is saved, Connect makes its steps,
// and only then does the window go.
TEST_F(TimedStepsFixture, ACloseDuringAWaitKeepsAnOpenSaveDialog) {
    const QString saved = files.filePath("kept.kvu");
    const QString ini = settings.filePath("terminal.ini");
    bool iniAtClose = false, dialogAfterClose = false;
    TFileDialog::SetHook([&](QFileDialog& dialog) {
        dialog.selectFile(saved); // typed at once, OK pressed later
        QTimer::singleShot(800, &dialog, [&] {
            dialogAfterClose = dialog.isVisible();
            QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection);
        });
    });
    QTimer::singleShot(0, form.get(), [this] { QTest::mouseClick(form->Button1, Qt::LeftButton); });
    QTimer::singleShot(100, form.get(),
                       [this] { QTest::mouseClick(form->Button5, Qt::LeftButton); });
    QTimer::singleShot(400, form.get(), [&] {
        form->close();
        iniAtClose = QFile::exists(ini);
    });
    EXPECT_EQ(runUntilTheWindowCloses(10000), 0);
    EXPECT_TRUE(iniAtClose);
    EXPECT_TRUE(dialogAfterClose);
    EXPECT_EQ(contentOf(saved), Program);
    EXPECT_EQ(linkButtons(), linkedButtons()); // Connect made its steps first
    EXPECT_FALSE(form->isVisible());
}
