/*
 * Runs four commands one after another in the same window and checks after each that the feedback
 * note carries the right words and no box came up. Button places and keyboard focus are recorded
 * before the first command and compared after the last, so a shift caused by any of them and not
 * undone shows up at the end.
 */
#include "tests/app/FileDialogAnswer.h"
#include "tests/app/WindowFixture.h"

#include "app/FeedbackNote.h"
#include "app/ProgramOrigin.h"
#include "app/WindowActions.h"
#include "link/LineJournal.h"

namespace {

// The length is given because the last byte is zero, where a plain C string would stop. Four bytes
// make two steps of two bytes each, hence "2 Schritte" in the Write case.
const QByteArray Program("\x07\x05\x0e\x00", 4);

} // namespace

// Write, Save, Save listing and the PDF confirm without a box: a note over the grid that takes no
// click and moves no control, the same words in the journal, and the grid's tooltip names the
// file last loaded or saved. The note fades by itself.
TEST_F(LinkFixture, WritesAndSavesConfirmWithoutABox) {
    QTemporaryDir files;
    form->ReplaceProgram(Program, ProgramOrigin::Text);
    QList<QRect> places;
    for (const QWidget* control : form->findChildren<QPushButton*>())
        places << control->geometry();
    QWidget* const focused = QApplication::focusWidget();

    struct Case {
        const char* name;
        std::function<void()> act;
        QString note;
    };
    const QString kvu = files.filePath("saved.kvu");
    const QString txt = files.filePath("saved.txt");
    const QString pdf = files.filePath("saved.pdf");
    // The order matters: the tooltip checked after the loop names the listing although the PDF is
    // saved last, so saving a PDF must leave it alone.
    const std::vector<Case> cases{
        {"Write",
         [&] {
             connectLinked();
             click(form->Button4);
         },
         "Geschrieben: 2 Schritte"},
        {"Save",
         [&] {
             // The answer is set before the click, as the dialog opens while the click is being
             // handled.
             AnswerNextFileDialog(kvu);
             form->Button5->click();
         },
         "Gespeichert: " + QDir::toNativeSeparators(kvu)},
        {"Save listing",
         [&] {
             AnswerNextFileDialog(txt);
             GridAction(*form, "Listing speichern unter...")->trigger();
         },
         "Listing gespeichert: " + QDir::toNativeSeparators(txt)},
        {"PDF",
         [&] {
             AnswerNextFileDialog(pdf);
             GridAction(*form, "Als PDF speichern...")->trigger();
         },
         "PDF gespeichert: " + QDir::toNativeSeparators(pdf)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        // Drops an answer that no dialog took, so it can't reach the next case.
        TFileDialog::SetHook({});
        EXPECT_TRUE(boxes.empty()) << boxTexts().join(" | ").toStdString();
        ASSERT_NE(form->Feedback, nullptr);
        EXPECT_TRUE(form->Feedback->isVisible());
        EXPECT_EQ(form->Feedback->text(), c.note);
        EXPECT_TRUE(form->Feedback->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(form->Feedback->focusPolicy(), Qt::NoFocus);
        // Over the grid, inside the window.
        const QRect grid(form->StringGrid1->mapTo(form.get(), QPoint(0, 0)),
                         form->StringGrid1->size());
        // A widget's geometry is relative to its parent, so the grid's rectangle is first mapped
        // to the window's coordinates.
        EXPECT_TRUE(grid.contains(form->Feedback->geometry()));
        EXPECT_TRUE(form->LineJournalText().contains("-- " + c.note));
    }
    EXPECT_EQ(form->StringGrid1->toolTip(),
              "Listing gespeichert: " + QDir::toNativeSeparators(txt));
    QList<QRect> after;
    for (const QWidget* control : form->findChildren<QPushButton*>())
        after << control->geometry();
    EXPECT_EQ(after, places);
    EXPECT_EQ(QApplication::focusWidget(), focused);
    // It fades by itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->Feedback->isHidden(); },
                                FeedbackNote::ShownMs + FeedbackNote::FadeMs + 5000));
}
