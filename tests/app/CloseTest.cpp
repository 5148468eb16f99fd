#include "tests/app/WindowFixture.h"

#include "app/CloseRequests.h"
#include "app/TerminationSignals.h"

#include <QApplication>
#include <QFile>
#include <csignal>

// Close requests without a window: what runs, and when the window may go.
TEST(CloseRequests, AreHeldWhileAReactionRunsAndCarriedOutOnceAtTheOutermostEnd) {
    int handlerRuns = 0, windowCloses = 0;
    std::optional<bool> fromCarryOut;
    const auto handler = [&] { ++handlerRuns; };
    CloseRequests close([&] {
        ++windowCloses;
        // The window's own close event for the held request: its handler has run already.
        const int runsBefore = handlerRuns;
        close.request(handler);
        fromCarryOut = handlerRuns == runsBefore;
    });

    // No reaction running: the handler runs and the window may go at once.
    EXPECT_TRUE(close.request(handler));
    EXPECT_EQ(handlerRuns, 1);
    EXPECT_EQ(windowCloses, 0);

    // During a reaction with a nested one (a receive event inside a notice): each request runs
    // the handler, none closes the window until the outermost reaction is done.
    close.enterReaction();
    EXPECT_FALSE(close.request(handler));
    close.enterReaction();
    EXPECT_FALSE(close.request(handler));
    close.leaveReaction();
    EXPECT_EQ(windowCloses, 0);
    EXPECT_TRUE(close.closeHeld());
    EXPECT_EQ(handlerRuns, 3);
    close.leaveReaction();
    EXPECT_EQ(windowCloses, 1);
    EXPECT_EQ(fromCarryOut, true);
    EXPECT_EQ(handlerRuns, 3);
    EXPECT_FALSE(close.closeHeld());
    EXPECT_FALSE(close.reactionRunning());

    // A reaction without a request closes nothing.
    close.enterReaction();
    close.leaveReaction();
    EXPECT_EQ(windowCloses, 1);
}

// SIGTERM, SIGINT and SIGHUP are close requests: held while a command waits, settings written at
// once, the port closed and free for others once the window is gone.
TEST_F(LinkFixture, ATerminationSignalClosesTheWindowOnceTheCommandIsDone) {
    const QString ini = settings.filePath("terminal.ini");
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        if (!form) {
            QFile::remove(ini);
            makeForm();
            form->ComPort->SetPort(sim.deviceName());
            click(form->Button_Open);
            ASSERT_TRUE(form->ComPort->Connected());
        }
        TerminationSignals endSignals;
        ASSERT_TRUE(endSignals.isWatching());
        QObject::connect(&endSignals, &TerminationSignals::requested, form.get(),
                         [this] { form->close(); });
        bool shownDuringWait = false, iniWrittenAtOnce = false;
        QTimer::singleShot(0, form.get(), [this] { click(form->Button1); });
        QTimer::singleShot(300, form.get(), [&] { ::raise(signalNumber); });
        QTimer::singleShot(600, form.get(), [&] {
            shownDuringWait = form->isVisible();
            iniWrittenAtOnce = QFile::exists(ini);
        });
        EXPECT_EQ(runUntilTheWindowCloses(10000), 0);
        EXPECT_TRUE(shownDuringWait);
        EXPECT_TRUE(iniWrittenAtOnce);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(linkButtons(), linkedButtons()); // Connect finished its steps first
        EXPECT_TRUE(boxes.empty()) << boxTexts().join(" | ").toStdString();
        form.reset();
        // The port is closed and its lock gone: another one can have the line.
        TComPort other;
        other.SetPort(sim.deviceName());
        EXPECT_NO_THROW(other.Open());
        other.Close();
    }
}

// A stop signal while a real box waits for a person (Load's error at start): the box is answered
// with its OK, the close goes on and the settings are written.
TEST_F(WindowFixture, AStopSignalAnswersAnOpenBoxAndTheCloseGoesOn) {
    SetBoxHook({});
    const QString ini = settings.filePath("terminal.ini");
    QFile::remove(ini);
    TerminationSignals endSignals;
    ASSERT_TRUE(endSignals.isWatching());
    QObject::connect(&endSignals, &TerminationSignals::requested, form.get(),
                     [this] { form->CloseForSignal(); });
    QString boxText;
    const WhenOpens<QMessageBox> opens([&](QMessageBox& box) {
        boxText = box.text();
        ::raise(SIGTERM);
    });
    form->LoadAtStart(settings.filePath("missing.kvu"));
    EXPECT_EQ(runUntilTheWindowCloses(10000), 0);
    AnswerBoxesAtOnce(false);
    EXPECT_EQ(boxText, "Datei nicht gefunden.");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(QFile::exists(ini));
}
