/*
 * Provokes message boxes and compares what they show with the expected caption, text, icon and
 * buttons. Most tests install a hook with SetBoxHook, then throw inside TApplication::Guard or
 * call ShowBox, and the hook copies the box's contents into locals that are checked once the call
 * has returned. One test instead lets real modal boxes open and clicks their OK button. Hooks
 * outlive the call that sets them, so a test has to use up or clear its own before its locals go.
 */
#include "app/Application.h"
#include "app/MessageBoxes.h"
#include "app/TFileDialog.h"
#include "app/TSetupDialog.h"
#include "app/TestHook.h"
#include "link/EComPort.h"
#include "program/Exception.h"
#include "tests/support/WhenOpens.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct SeenBox {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

SeenBox describe(QMessageBox& box) {
    return {box.windowTitle(), box.text(), box.icon(), box.standardButtons()};
}

} // namespace

TEST(DefaultErrorBox, ShowsTheMessageWithTheFullStopRule) {
    struct Case {
        QString message, shown;
    };
    // A full stop is added after a letter, including a non-ASCII one such as the ß in "zu groß". A
    // message ending in ")", "." or "-" stays as it is, and an empty one stays empty instead of
    // becoming a lone dot.
    const Case cases[] = {
        {"bad hex data", "bad hex data."},
        {"Unable to open com port (Error: 2)", "Unable to open com port (Error: 2)"},
        {"Datei nicht gefunden", "Datei nicht gefunden."},
        {"Datensatz zu groß", "Datensatz zu groß."},
        {"ends with a dot.", "ends with a dot."},
        {"ends with a dash-", "ends with a dash-"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::vector<SeenBox> seen;
        SetBoxHook([&](QMessageBox& box) { seen.push_back(describe(box)); });
        // Stays false because the throw leaves the lambda at once; Guard then swallows the
        // exception, so the loop goes on to the checks.
        bool after = false;
        TApplication::Guard([&] {
            throw Exception(c.message);
            after = true;
        });
        // Cleared before the first ASSERT, which returns from the test on failure: the hook holds
        // a reference to seen, which ends with this pass.
        SetBoxHook({});
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].caption, "Trelvan");
        EXPECT_EQ(seen[0].text, c.shown);
        EXPECT_EQ(seen[0].icon, QMessageBox::Critical);
        EXPECT_EQ(seen[0].buttons, QMessageBox::Ok);
        EXPECT_FALSE(after);
    }
}

TEST(DefaultErrorBox, ShowsForeignExceptionsToo) {
    std::vector<SeenBox> seen;
    SetBoxHook([&](QMessageBox& box) { seen.push_back(describe(box)); });
    TApplication::Guard([] { throw std::runtime_error("disk on fire"); });
    SetBoxHook({});
    ASSERT_EQ(seen.size(), 1u);
    // A standard exception goes through the same full stop rule: "disk on fire" gains its dot.
    EXPECT_EQ(seen[0].text, "disk on fire.");
}

TEST(DefaultErrorBox, PutsWhatStandsInTheWayOfAPortBelowItsMessageAsPlainText) {
    struct Case {
        EComPort failure;
        QString text, details;
    };
    // The system's error number ends up in the message: ENOENT is 2, EIO is 5. NotOpen carries 0
    // and shows neither a number nor details. The <b> in the first path would vanish from view if
    // the details were rendered as rich text.
    const Case cases[] = {
        {EComPort(EComPort::Failed::Open, ENOENT, "/dev/<b>korvu-none"),
         "Unable to open com port (Error: 2)", "There is no port /dev/<b>korvu-none."},
        {EComPort(EComPort::Failed::Read, EIO, "/dev/korvu-gone"),
         "ReadFile function failed (Error: 5)", "The port /dev/korvu-gone has gone"},
        {EComPort(EComPort::Failed::NotOpen, 0, "/dev/korvu-none"), "Port Not Open.", ""},
    };
    for (const Case& c : cases) {
        std::vector<SeenBox> seen;
        QString details;
        // Starts as something other than PlainText, so a label that isn't found fails the format
        // check below.
        Qt::TextFormat format = Qt::AutoText;
        SetBoxHook([&](QMessageBox& box) {
            seen.push_back(describe(box));
            details = box.informativeText();
            // QMessageBox has no getter for the format of its informative text, so the inner label
            // is looked up by the object name Qt gives it.
            if (auto* label = box.findChild<QLabel*>("qt_msgbox_informativelabel"))
                format = label->textFormat();
        });
        TApplication::Guard([&] { throw c.failure; });
        SetBoxHook({});
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].caption, "Trelvan");
        EXPECT_EQ(seen[0].text, c.text);
        EXPECT_EQ(seen[0].icon, QMessageBox::Critical);
        EXPECT_EQ(seen[0].buttons, QMessageBox::Ok);
        EXPECT_TRUE(c.details.isEmpty() || details.startsWith(c.details)) << details.toStdString();
        // Needed beside the prefix check, which passes for any details when none are expected.
        EXPECT_EQ(details.isEmpty(), c.details.isEmpty());
        if (!details.isEmpty()) {
            EXPECT_EQ(format, Qt::PlainText);
        }
    }
}

// One real modal box of each kind, closed the way a person would: by its OK button.
TEST(RealBoxes, AreModalWithTheirCaptionIconAndOneButton) {
    struct Case {
        BoxKind kind;
        QString caption;
        QMessageBox::Icon icon;
    };
    for (const Case& c : {Case{BoxKind::Notice, "Error", QMessageBox::NoIcon},
                          Case{BoxKind::DefaultError, "Trelvan", QMessageBox::Critical}}) {
        SeenBox seen;
        int buttonCount = 0;
        bool wasModal = false;
        // Has to exist before ShowBox, because the click made in here is what closes the modal box
        // and lets that call return.
        const WhenOpens<QMessageBox> opens([&](QMessageBox& box) {
            wasModal = box.isModal();
            seen = describe(box);
            buttonCount = int(box.buttons().size());
            box.button(QMessageBox::Ok)->click();
        });
        ShowBox(c.kind, c.caption, "<b>Korvu antwortet nicht!</b>");
        // Without an opened box, the values below would still be their starting ones.
        ASSERT_TRUE(opens.opened());
        EXPECT_TRUE(wasModal);
        EXPECT_EQ(seen.caption, c.caption);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(buttonCount, 1);
        EXPECT_EQ(seen.text, "<b>Korvu antwortet nicht!</b>");
    }
}

// An answer is for one box or dialog: the next box finds none (answered here at once, as at the
// session's end, instead of waiting for a person). One that nothing took is reported and gone.
TEST(TestHooks, AnswerOnceAndWhatNoDialogTookIsReported) {
    QStringList seen;
    SetBoxHook([&](QMessageBox& box) { seen << box.text(); });
    // Keeps the second box from waiting for a click, since the hook is used up by the first.
    AnswerBoxesAtOnce(true);
    ShowBox(BoxKind::Notice, "Error", "first");
    ShowBox(BoxKind::Notice, "Error", "second");
    AnswerBoxesAtOnce(false);
    EXPECT_EQ(seen, QStringList{"first"});
    // A hook that a box took does not count as left over.
    EXPECT_TRUE(TestHooks::TakeLeftOver().isEmpty());

    TFileDialog::SetHook([](QFileDialog& dialog) { dialog.reject(); });
    TSetupDialog::SetHook([](TSetupDialog&) { return false; });
    QStringList left = TestHooks::TakeLeftOver();
    // Sorted so that the check doesn't depend on the order in which leftovers are reported.
    left.sort();
    EXPECT_EQ(left, (QStringList{"TFileDialog::SetHook", "TSetupDialog::SetHook"}));
    EXPECT_TRUE(TestHooks::TakeLeftOver().isEmpty());
}
