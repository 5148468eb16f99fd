/*
 * Drives the main window through its two warning questions: writing an empty program to the
 * calculator, and closing while a program from text is kept nowhere. The fixtures answer the
 * message boxes and record them in boxes; the tests then compare that record with the bytes the
 * simulator got, the link buttons, the program in memory and the files on disk. An answer must be
 * set before the click or close it is for, because that call runs the box itself. Whether
 * terminal.ini exists serves as the sign that a close went through.
 */
#include "tests/app/FileDialogAnswer.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/TestFiles.h"

#include "app/ProgramQuestions.h"
#include "app/TerminationSignals.h"
#include "program/Listing.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>

#include <csignal>

namespace {

// Two steps of two bytes, code then address. The length is given because the last byte is zero:
// taken as a C string the array would end after three bytes.
const QByteArray Program("\x07\x05\x0e\x00", 4);
// One step, unlike Program, so that a load, paste or undo that leaves the wrong program in view
// shows in the comparison.
const QByteArray Other("\x35\x0d", 2);

// Takes the user's way in, through the clipboard and Ctrl+V on the grid, so the program counts as
// coming from text.
void paste(TForm1& form, const QByteArray& listing) {
    QGuiApplication::clipboard()->setText(QString::fromLatin1(listing));
    PressKeys(form.StringGrid1, Qt::CTRL | Qt::Key_V);
}

} // namespace

// Write of an empty program asks; No, by its button or by Escape, sends nothing and leaves the
// link as it was, Yes writes it as always.
TEST_F(LinkFixture, WriteOfAnEmptyProgramAsksFirst) {
    struct Case {
        QMessageBox::StandardButton answer;
        QByteArray sent;
        QList<bool> buttons;
        QString steps; // beside "PC:"
    };
    // NoButton stands for Escape. Yes must come last: it ends the linked state that the one
    // Connect before the loop set up, while both refusals keep it. The count stays blank until
    // something is transferred; after Yes it is 0, and the lone S has no program bytes behind it.
    const Case cases[] = {
        {QMessageBox::NoButton, {}, linkedButtons(), ""},
        {QMessageBox::No, {}, linkedButtons(), ""},
        {QMessageBox::Yes, "S", portOpenButtons(), "0"},
    };
    connectLinked();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        sim.clearReceived();
        boxes.clear();
        answerQuestionsWith(c.answer);
        click(form->Button4);
        // Time for wrongly sent bytes to reach the simulator; compared at once, its record could
        // be empty merely because they were still on the way.
        QTest::qWait(200);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Trelvan");
        EXPECT_EQ(boxes[0].text, WriteEmptyQuestion);
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
        EXPECT_EQ(sim.received(), c.sent);
        EXPECT_EQ(linkButtons(), c.buttons);
        EXPECT_EQ(form->Label4->text(), c.steps);
    }
}

// Both questions as a person meets them: real modal boxes, the safe answer on Escape.
TEST_F(LinkFixture, TheQuestionsAreRealModalBoxesThatEscapeAnswersSafely) {
    // Copied while the box is open, so the checks can run after it has closed.
    struct Seen {
        QString caption, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QMessageBox::StandardButton escapeButton = QMessageBox::NoButton;
        bool modal = false;
    };
    // To be armed before the call that opens the box, since a modal box holds that call until it
    // is answered. The caller keeps the returned object for opened(), and the Seen must outlive
    // it.
    const auto pressEscapeOnTheBox = [](Seen* seen) {
        return std::make_unique<WhenOpens<QMessageBox>>([seen](QMessageBox& box) {
            *seen = {box.windowTitle(),
                     box.text(),
                     box.icon(),
                     box.standardButtons(),
                     box.standardButton(box.defaultButton()),
                     box.standardButton(box.escapeButton()),
                     box.isModal()};
            QTest::keyClick(&box, Qt::Key_Escape);
        });
    };
    // Without a hook nothing answers in the box's place, so a real one opens and gets the key.
    SetBoxHook({});
    connectLinked();
    sim.clearReceived();
    Seen write;
    const auto escapeOnWrite = pressEscapeOnTheBox(&write);
    click(form->Button4);
    QTest::qWait(200);
    EXPECT_TRUE(escapeOnWrite->opened());
    EXPECT_TRUE(write.modal);
    EXPECT_EQ(write.caption, "Trelvan");
    EXPECT_EQ(write.text,
              "Das Programm ist leer. Der Rechner verliert sein Programm. Trotzdem schreiben?");
    EXPECT_EQ(write.icon, QMessageBox::Warning);
    EXPECT_EQ(write.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(write.defaultButton, QMessageBox::No);
    EXPECT_EQ(write.escapeButton, QMessageBox::No);
    EXPECT_EQ(sim.received(), QByteArray());
    EXPECT_EQ(linkButtons(), linkedButtons());

    // The origin Text is what makes the close below ask.
    form->ReplaceProgram(Program, ProgramOrigin::Text);
    Seen close;
    const auto escapeOnClose = pressEscapeOnTheBox(&close);
    form->close();
    EXPECT_TRUE(escapeOnClose->opened());
    EXPECT_TRUE(close.modal);
    EXPECT_EQ(close.caption, "Trelvan");
    EXPECT_EQ(close.text, "Programm speichern?");
    EXPECT_EQ(close.icon, QMessageBox::Warning);
    EXPECT_EQ(close.buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    EXPECT_EQ(close.defaultButton, QMessageBox::Save);
    EXPECT_EQ(close.escapeButton, QMessageBox::Cancel);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Values.ProgramImage, Program);
}

class CloseQuestionFixture : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_TRUE(files.isValid());
        put(files.filePath("loaded.kvu"), Other);
    }
    // The answer is set first, because the click opens the file dialog and waits in it.
    void load() {
        AnswerNextFileDialog(files.filePath("loaded.kvu"));
        click(form->Button6);
    }
    void save(const QString& name) {
        AnswerNextFileDialog(name);
        click(form->Button5);
    }
    QAction* entry(const char* text) { return GridAction(*form, text); }

    QTemporaryDir files;
};

// A program that came from text and was never kept asks before a close by a person; one that
// stands in a file, in the calculator, or is Clear's asks nothing, and neither does a stop signal.
TEST_F(CloseQuestionFixture, AProgramFromTextAsksBeforeTheWindowCloses) {
    const QString savedFile = files.filePath("saved.kvu");
    // Where no question is expected the answer is still Cancel: a question asked by mistake would
    // then keep the window open and fail the case twice, by its text and by the visible window.
    struct Case {
        const char* name;
        std::function<void()> before; // how the program came to be
        QMessageBox::StandardButton answer;
        QString saveAs; // what the file dialog of Save is answered with
        bool asked, closes;
        QStringList otherBoxes; // besides the question
    };
    // Looks form up when called, not here, as each round of the loop puts a new window in its
    // place.
    const auto pasted = [this] { paste(*form, ListingOf(Program)); };
    const Case cases[] = {
        {"pasted, Cancel", pasted, QMessageBox::Cancel, "", true, false, {}},
        {"pasted, Escape", pasted, QMessageBox::NoButton, "", true, false, {}},
        {"pasted, Discard", pasted, QMessageBox::Discard, "", true, true, {}},
        {"pasted, Save", pasted, QMessageBox::Save, savedFile, true, true, {}},
        {"pasted, Save cancelled", pasted, QMessageBox::Save, "", true, false, {}},
        {"pasted, Save fails",
         pasted,
         QMessageBox::Save,
         files.filePath("no/folder/p.kvu"),
         true,
         false,
         {"Ungültiger Dateiname."}},
        {"pasted, then saved",
         [&] {
             pasted();
             save(files.filePath("kept.kvu"));
         },
         QMessageBox::Cancel,
         "",
         false,
         true,
         {}},
        {"pasted, then saved as a listing",
         [&] {
             pasted();
             AnswerNextFileDialog(files.filePath("kept.txt"));
             entry("Listing speichern unter...")->trigger();
         },
         QMessageBox::Cancel,
         "",
         false,
         true,
         {}},
        {"loaded", [&] { load(); }, QMessageBox::Cancel, "", false, true, {}},
        {"cleared", [&] { click(form->Button8); }, QMessageBox::Cancel, "", false, true, {}},
        {"pasted, then undone to a loaded one",
         [&] {
             // Undo has to bring back where the program came from as well as its bytes: the loaded
             // one stands in a file, so nothing is asked.
             load();
             pasted();
             entry("Rückgängig")->trigger();
         },
         QMessageBox::Cancel,
         "",
         false,
         true,
         {}},
        {"pasted, undone and redone",
         [&] {
             // Redo restores the pasted program together with its text origin, so the question is
             // due again.
             load();
             pasted();
             entry("Rückgängig")->trigger();
             entry("Wiederholen")->trigger();
         },
         QMessageBox::Cancel,
         "",
         true,
         false,
         {}},
        {"saved, changed by a paste, undone to the saved one",
         [&] {
             pasted();
             save(files.filePath("kept.kvu"));
             paste(*form, ListingOf(Other));
             entry("Rückgängig")->trigger();
         },
         QMessageBox::Cancel,
         "",
         false,
         true,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old window goes first, then the files it may have left, so that what exists after
        // the close comes from this case alone.
        form.reset();
        QFile::remove(settings.filePath("terminal.ini"));
        QFile::remove(savedFile);
        makeForm();
        c.before();
        ASSERT_TRUE(boxes.empty()) << boxTexts().join(" | ").toStdString();
        const QByteArray program = form->Values.ProgramImage;
        answerQuestionsWith(c.answer);
        if (c.answer == QMessageBox::Save)
            AnswerNextFileDialog(c.saveAs);
        form->close();
        QStringList expected = c.otherBoxes;
        if (c.asked)
            expected.prepend("Programm speichern?");
        EXPECT_EQ(boxTexts(), expected);
        EXPECT_EQ(form->isVisible(), !c.closes);
        EXPECT_EQ(QFile::exists(settings.filePath("terminal.ini")), c.closes);
        EXPECT_EQ(form->Values.ProgramImage, program);
        // Only "pasted, Save" leaves the four bytes of Program here. With the file dialog
        // cancelled, or the save sent to a folder that does not exist, the window stays and this
        // file is missing.
        EXPECT_EQ(contentOf(savedFile),
                  c.answer == QMessageBox::Save && c.closes ? Program : QByteArray("<missing>"));
        boxes.clear();
    }
}

// SIGTERM while a pasted program is in view: the window goes without a question, as a session
// that ends cannot wait for an answer.
TEST_F(CloseQuestionFixture, AStopSignalClosesWithoutAQuestion) {
    // Must be watching before the raise below, or SIGTERM would end the test program by its
    // default action.
    TerminationSignals endSignals;
    ASSERT_TRUE(endSignals.isWatching());
    QObject::connect(&endSignals, &TerminationSignals::requested, form.get(),
                     [this] { form->CloseForSignal(); });
    paste(*form, ListingOf(Program));
    ASSERT_EQ(form->Values.ProgramImage, Program);
    ::raise(SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !form->isVisible(); }, 3000));
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(" | ").toStdString();
    EXPECT_TRUE(QFile::exists(settings.filePath("terminal.ini")));
}

// A pasted program written into the calculator exists there: no question. A close during a
// command's wait asks once the command has ended, so that the box holds up no byte.
TEST_F(LinkFixture, APastedProgramAsksNothingOnceWrittenAndNotDuringAWait) {
    form->ReplaceProgram(Program, ProgramOrigin::Text);
    connectLinked();
    QSignalSpy stored(&sim, &KorvuSimulator::programStored);
    click(form->Button4);
    ASSERT_TRUE(stored.wait(3000));
    EXPECT_EQ(sim.program(), Program);
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(" | ").toStdString();

    // The first close wrote terminal.ini; it is removed so that its presence can tell about the
    // second one.
    form.reset();
    QFile::remove(settings.filePath("terminal.ini"));
    makeForm();
    form->ComPort->SetPort(sim.deviceName());
    click(form->Button_Open);
    form->ReplaceProgram(Other, ProgramOrigin::Text);
    QList<bool> buttonsWhenAsked;
    // Takes the place of the fixture's hook, so it records the box itself. It also notes the link
    // buttons at that moment, then discards to let the close go on.
    SetBoxHook([&](QMessageBox& box) {
        boxes.push_back({box.windowTitle(), box.text(), box.icon(), box.informativeText()});
        buttonsWhenAsked = linkButtons();
        box.button(QMessageBox::Discard)->click();
    });
    // Starts as true so that the check below fails if the 600 ms timer never ran.
    bool settingsWrittenInTheWait = true;
    // Both timers are set before the click, which lasts about 1.5 s: the close comes at 300 ms and
    // the look at terminal.ini at 600 ms, both inside Connect's wait.
    QTimer::singleShot(300, form.get(), [this] { form->close(); });
    QTimer::singleShot(600, form.get(), [&] {
        settingsWrittenInTheWait = QFile::exists(settings.filePath("terminal.ini"));
    });
    click(form->Button1); // Connect: 1.5 s
    EXPECT_TRUE(QTest::qWaitFor([this] { return !form->isVisible(); }, 3000));
    EXPECT_EQ(boxTexts(), QStringList{"Programm speichern?"});
    EXPECT_EQ(buttonsWhenAsked, linkedButtons()); // asked after Connect had ended
    EXPECT_FALSE(settingsWrittenInTheWait);
    EXPECT_TRUE(QFile::exists(settings.filePath("terminal.ini")));
}
