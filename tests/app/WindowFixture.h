#pragma once

#include "app/MessageBoxes.h"
#include "app/TForm1.h"
#include "app/TStringGrid.h"
#include "link/TComPort.h"
#include "sim/KorvuSimulator.h"
#include "tests/support/TestValues.h"
#include "tests/support/WhenOpens.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Keys pressed while the focus is on the given control of the active window.
inline void PressKeys(QWidget* focus, QKeyCombination keys) {
    focus->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(focus->window()));
    focus->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(focus, keys.key(), keys.keyboardModifiers());
}

// The entry of the grid's context menu with that text, or null.
inline QAction* GridAction(const TForm1& form, const QString& text) {
    for (QAction* action : form.StringGrid1->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The real window in a scratch settings folder, with every box it shows recorded instead of
// waiting for a person. onBox, when set, runs while the box counts as open.
class WindowFixture : public ::testing::Test {
protected:
    struct Box {
        QString caption, text;
        QMessageBox::Icon icon;
        QString details; // the informative text below the text
    };

    void SetUp() override {
        ASSERT_TRUE(settings.isValid());
        SetBoxHook(EveryBox{[this](QMessageBox& box) {
            boxes.push_back({box.windowTitle(), box.text(), box.icon(), box.informativeText()});
            if (onBox)
                onBox();
        }});
        makeForm();
    }

    // The recorder goes; an answer a test set for a box that never came stays for the check
    // that ends every test.
    void TearDown() override {
        ClearEveryBox();
        form.reset();
        // A stop signal ended the session of this test, not the next test's.
        AnswerBoxesAtOnce(false);
    }

    void makeForm() {
        form = std::make_unique<TForm1>(nullptr, settings.path());
        form->show();
    }

    // Every box is recorded as before, and a question is answered with the button given; one
    // the box does not have (QMessageBox::NoButton) leaves it to Escape's answer.
    void answerQuestionsWith(QMessageBox::StandardButton answer) {
        SetBoxHook(EveryBox{[this, answer](QMessageBox& box) {
            boxes.push_back({box.windowTitle(), box.text(), box.icon(), box.informativeText()});
            if (QAbstractButton* button = box.button(answer))
                button->click();
        }});
    }

    QString cell(int col, int row) const { return form->StringGrid1->Cells(col, row); }
    // A click as a person makes it; one that starts a link command returns once the command has
    // ended, as the person sees it end.
    void click(QPushButton* button) {
        const bool runningBefore = form && form->LinkCommandRunning();
        QTest::mouseClick(button, Qt::LeftButton);
        if (!runningBefore)
            waitForTheCommand();
    }
    void waitForTheCommand() {
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return !form || !form->LinkCommandRunning(); }, 20000));
    }
    // Clicks the button and, once a modal dialog of that class is shown, answers it inside the
    // dialog's own loop; the answer closes it. False when no such dialog came.
    template <typename Dialog>
    bool clickAndAnswer(QPushButton* button, const std::function<void(Dialog&)>& answer) {
        const WhenOpens<Dialog> opens(answer);
        click(button);
        return opens.opened();
    }
    QStringList boxTexts() const {
        QStringList texts;
        for (const Box& b : boxes)
            texts << b.text;
        return texts;
    }

    // The four link buttons as enabled flags: Connect, Disconnect, Read, Write.
    QList<bool> linkButtons() const {
        return {form->Button1->isEnabled(), form->Button2->isEnabled(), form->Button3->isEnabled(),
                form->Button4->isEnabled()};
    }
    static QList<bool> portClosedButtons() { return {false, false, false, false}; }
    static QList<bool> portOpenButtons() { return {true, false, false, false}; }
    static QList<bool> linkedButtons() { return {false, true, true, true}; }

    QTemporaryDir settings;
    std::unique_ptr<TForm1> form;
    std::vector<Box> boxes;
    std::function<void()> onBox;

    // Runs the program's own loop, which ends once the last window has really closed; 99 when
    // that has not happened within the limit. The limit goes with the loop, so it cannot end a
    // later one.
    static int runUntilTheWindowCloses(int limitMs) {
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
        watchdog.start(limitMs);
        return QCoreApplication::exec();
    }
};

// The window set to a simulated calculator on a pseudo-terminal, its port not yet opened.
class SimulatorFixture : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        QString error;
        ASSERT_TRUE(sim.openPty(&error)) << error.toStdString();
        form->ComPort->SetPort(sim.deviceName());
    }

    KorvuSimulator sim;
};

// The window against a simulated calculator on a pseudo-terminal, port already open.
class LinkFixture : public SimulatorFixture {
protected:
    void SetUp() override {
        SimulatorFixture::SetUp();
        if (HasFatalFailure())
            return;
        click(form->Button_Open);
        ASSERT_TRUE(form->ComPort->Connected());
    }

    void connectLinked() {
        click(form->Button1);
        ASSERT_EQ(linkButtons(), linkedButtons());
    }
};
