/*
 * Drives a real TForm1 with mouse and key events and compares what it then shows with fixed
 * values: layout, start state, focus order, grid, Clear, the code toggle, resizing and accessible
 * names. The fixture gives every test a new window, shown and active, so no state of the form
 * passes from one test to the next. Some tests write form->Values or a label directly before a
 * click, to prove that the result comes from the program and not from what stood there before. The
 * message box hook is set apart from any window, so a test that sets one has to take it away
 * again.
 */
#include "app/LineJournalWindow.h"
#include "app/MessageBoxes.h"
#include "app/TForm1.h"
#include "app/TStringGrid.h"

#include <QAccessible>
#include <QApplication>
#include <QCompleter>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Unlike WindowFixture, this one records no message boxes and names no settings folder; a test
// that may meet a box has to set a hook of its own.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm1>();
        form->show();
        form->activateWindow();
        // Activation is granted by the window system some time after the request. Without the wait
        // there may be no focus widget yet, and the focus test would send its first Tab nowhere. A
        // failure here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    QString cell(int col, int row) const { return form->StringGrid1->Cells(col, row); }
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    std::unique_ptr<TForm1> form;
};

} // namespace

// Positions are relative to the parent, not to the window: Button_Open at 22,64 inside GroupBox1
// at 24,24 lies at 46,88 in Form1. To move a group box is therefore one change in the table, not
// one for each of its buttons.
TEST_F(WindowTest, MatchesTheDesign) {
    EXPECT_EQ(form->windowTitle(), "Korvu Commander V 0.2");
    EXPECT_EQ(form->size(), QSize(411, 428));
    struct Control {
        const char* name;
        const char* parent;
        QRect geometry;
        const char* caption;
        // The state right after the window opens: the four link buttons are off because no port is
        // open yet.
        bool enabled;
    };
    const Control design[] = {
        {"GroupBox1", "Form1", {24, 24, 121, 113}, "UART", true},
        {"Button_Settings", "GroupBox1", {22, 24, 75, 25}, "Settings", true},
        {"Button_Open", "GroupBox1", {22, 64, 75, 25}, "Open", true},
        {"GroupBox2", "Form1", {24, 168, 121, 241}, "Korvu", true},
        {"Button1", "GroupBox2", {22, 24, 75, 25}, "Connect", false},
        {"Button3", "GroupBox2", {22, 64, 75, 25}, "Read", false},
        {"Button4", "GroupBox2", {22, 104, 75, 25}, "Write", false},
        {"Button2", "GroupBox2", {22, 185, 75, 25}, "Disconnect", false},
        {"GroupBox3", "Form1", {168, 24, 217, 385}, "Program", true},
        {"Button5", "GroupBox3", {22, 24, 75, 25}, "Save", true},
        {"Button6", "GroupBox3", {120, 24, 75, 25}, "Load", true},
        {"Button8", "GroupBox3", {22, 64, 75, 25}, "Clear", true},
        {"Button7", "GroupBox3", {120, 64, 75, 25}, "ASM", true},
        {"StringGrid1", "GroupBox3", {3, 125, 217, 257}, "", true},
    };
    for (const Control& c : design) {
        SCOPED_TRACE(c.name);
        // findChild looks through all levels, so a control in the wrong group box is found too;
        // the parent's name is compared separately for that reason. The assertion after it leaves
        // the whole test, since the lines below use the pointer.
        auto* w = form->findChild<QWidget*>(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget()->objectName(), c.parent);
        EXPECT_EQ(w->geometry(), c.geometry);
        EXPECT_EQ(w->isEnabled(), c.enabled);
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            EXPECT_EQ(b->text(), c.caption);
            // In a dialog Qt presses a default or auto-default button on Enter, even when the
            // focus is elsewhere, so neither flag may be set.
            EXPECT_FALSE(b->isDefault());
            EXPECT_FALSE(b->autoDefault());
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            EXPECT_EQ(g->title(), c.caption);
        }
    }
    struct LabelDesign {
        QLabel* label;
        QPoint pos;
        const char* caption;
    };
    for (const LabelDesign& l :
         {LabelDesign{form->Label3, {22, 152}, "PC:"}, LabelDesign{form->Label4, {45, 152}, ""},
          LabelDesign{form->Label2, {22, 216}, "Vers.:"},
          LabelDesign{form->Label1, {55, 216}, ""}}) {
        EXPECT_EQ(l.label->pos(), l.pos);
        EXPECT_EQ(l.label->text(), l.caption);
        EXPECT_EQ(l.label->textFormat(), Qt::PlainText);
        // A label narrower than its text would cut it off. For the two value labels, still empty,
        // the bound is 0; the check has weight for the captions.
        EXPECT_GE(l.label->width(), l.label->fontMetrics().horizontalAdvance(l.label->text()));
        EXPECT_EQ(l.label->focusPolicy(), Qt::NoFocus);
    }
    // The captions "PC:" and "Vers.:" end before their value labels start.
    EXPECT_LE(form->Label3->geometry().right(), 45);
    EXPECT_LE(form->Label2->geometry().right(), 55);
    EXPECT_EQ(form->font().pointSize(), 8);
}

// The shown window has made nothing its first paint does not need: the editor, the settings
// dialog with its port list's timer, the journal's window and the completer come when first used.
TEST_F(WindowTest, ShowsWithoutWhatOnlyLaterStepsUse) {
    // These searches cover descendants of the form only. A window made without a parent would
    // escape them and is caught by the look at the top-level widgets below.
    EXPECT_TRUE(form->findChildren<QDialog*>().isEmpty());
    EXPECT_TRUE(form->findChildren<QCompleter*>().isEmpty());
    EXPECT_TRUE(form->findChildren<LineJournalWindow*>().isEmpty());
    // Timers may exist at this point, but none may be running.
    for (const QTimer* timer : form->findChildren<QTimer*>())
        EXPECT_FALSE(timer->isActive()) << timer->objectName().toStdString();
    // The only window the system has made is the main window's; a submenu of the grid's menu
    // is a hidden top-level widget in Qt's eyes, but without a window of its own until shown.
    QWidgetList made;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->testAttribute(Qt::WA_WState_Created))
            made << widget;
    }
    EXPECT_EQ(made, QWidgetList{form.get()});
    // The same look finds the journal's window once it is asked for, as a person does.
    QTest::keyClick(form->StringGrid1, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(form->findChildren<LineJournalWindow*>().size(), 1);
}

// The four link buttons are disabled and so are passed over. The order is not the one on the
// screen: the grid comes between Load and Clear. Seven Tabs make the full round and end on Open,
// where the focus started.
TEST_F(WindowTest, FocusStartsOnOpenAndTabVisitsTheEnabledControlsInOrder) {
    EXPECT_EQ(QApplication::focusWidget(), form->Button_Open);
    const QList<QWidget*> expected{form->Button_Settings, form->Button5, form->Button6,
                                   form->StringGrid1,     form->Button8, form->Button7,
                                   form->Button_Open};
    QList<QWidget*> visited;
    for (int i = 0; i < expected.size(); ++i) {
        // The key goes to whatever control the Tab before it reached, so the list follows the real
        // chain. It also shows that the grid hands Tab on instead of moving from cell to cell.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget());
    }
    EXPECT_EQ(visited, expected);
}

TEST_F(WindowTest, GridIsSetUpAsDesigned) {
    TStringGrid* grid = form->StringGrid1;
    EXPECT_EQ(grid->ColCount(), 3);
    // Row 0 holds the captions, which leaves rows 1 to 100 for the program's steps.
    EXPECT_EQ(grid->RowCount(), 101);
    EXPECT_EQ(cell(0, 0), "PC");
    EXPECT_EQ(cell(1, 0), "Code");
    EXPECT_EQ(cell(2, 0), "Adr");
    for (int row = 1; row <= 100; ++row)
        for (int col = 0; col < 3; ++col)
            ASSERT_TRUE(cell(col, row).isEmpty()) << col << "," << row;
    EXPECT_TRUE(grid->font().bold());
    EXPECT_TRUE(grid->horizontalHeader()->font().bold());
    // Three columns of 64 take 192 of the grid's 217 pixels; the other 25 are left for the frame
    // and the vertical scroll bar.
    for (int col = 0; col < 3; ++col)
        EXPECT_EQ(grid->columnWidth(col), 64);
    EXPECT_EQ(grid->rowHeight(0), 24);
    EXPECT_EQ(grid->horizontalHeader()->height(), 24);
    EXPECT_FALSE(grid->verticalHeader()->isVisible());
    EXPECT_EQ(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(grid->showGrid());
    // Clicking and moving the cursor change no content.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(100, 10));
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(cell(1, 1), "");
}

TEST_F(WindowTest, ClearShowsOneHundredZeroStepsInTheViewThatIsOn) {
    struct Case {
        const char* caption;
        const char* code;
    };
    // The caption names the view the next click would bring, not the one that is on: under "ASM"
    // the codes are shown in hex, under "HEX" as mnemonics. Setting the caption is enough to
    // choose the view, because Clear goes by it.
    for (const Case& c : {Case{"ASM", "00"}, Case{"HEX", "NOP"}}) {
        SCOPED_TRACE(c.caption);
        // A count that fits neither 100 steps nor 200 bytes: Clear must not use it and must leave
        // it as it is.
        form->Values.RxCount = 20;
        form->Button7->setText(c.caption);
        // Emptied so that the second round cannot pass on the "100" left by the first.
        TForm1::SetLabelText(form->Label4, "");
        click(form->Button8);
        EXPECT_EQ(form->Values.ProgramImage, QByteArray(200, '\0'));
        EXPECT_EQ(form->Values.HexImage, QByteArray(400, '0'));
        EXPECT_EQ(form->Values.RxCount, 20);
        EXPECT_EQ(form->Button7->text(), c.caption);
        EXPECT_EQ(form->Label4->text(), "100");
        // Twenty received bytes would be ten steps, so row 11 is the first that a fill bound to
        // RxCount would miss. The PC column counts from 0: row 11 shows 10 and row 100 shows 99.
        for (int row : {1, 11, 100}) {
            EXPECT_EQ(cell(0, row), QString::number(row - 1));
            EXPECT_EQ(cell(1, row), c.code);
            EXPECT_EQ(cell(2, row), "00");
        }
    }
}

TEST_F(WindowTest, AsmToggleSwitchesTheCodeColumnOfTheWholeProgram) {
    // At start nothing is filled; only the caption flips.
    click(form->Button7);
    EXPECT_EQ(form->Button7->text(), "HEX");
    EXPECT_EQ(cell(1, 1), "");
    click(form->Button7);
    EXPECT_EQ(form->Button7->text(), "ASM");

    // After Clear all 100 steps switch, whatever RxCount says.
    form->Values.RxCount = 20;
    click(form->Button8);
    click(form->Button7);
    EXPECT_EQ(form->Button7->text(), "HEX");
    // Rows 10 and 11 lie on either side of the ten steps that an RxCount of 20 would stand for.
    for (int row : {1, 10, 11, 100}) {
        EXPECT_EQ(cell(1, row), "NOP");
        EXPECT_EQ(cell(2, row), "00");
    }
    click(form->Button7);
    EXPECT_EQ(form->Button7->text(), "ASM");
    EXPECT_EQ(cell(1, 1), "00");
    EXPECT_EQ(cell(1, 100), "00");

    // RxCount far past the program: the toggle shows the program and nothing below it.
    form->Values.RxCount = 60001;
    // Two bytes, hence one step: code 07 is shown as STO with address 05. Only HexImage is
    // replaced, while ProgramImage still has the 200 zero bytes of Clear, so the empty row 2 shows
    // that the toggle fills the grid from HexImage.
    form->Values.HexImage = "0705";
    int boxes = 0;
    SetBoxHook(EveryBox{[&](QMessageBox&) { ++boxes; }});
    click(form->Button7);
    // The hook holds a reference to the local counter and must be gone before the test returns.
    SetBoxHook({});
    EXPECT_EQ(boxes, 0);
    EXPECT_EQ(cell(1, 1), "STO");
    EXPECT_EQ(cell(0, 2), "");
    EXPECT_EQ(cell(1, 2), "");
}

TEST_F(WindowTest, ResizingMovesNoControl) {
    // The grid's geometry is relative to GroupBox3 and would stay the same if the whole box moved,
    // so the box is compared as well.
    const QRect before = form->StringGrid1->geometry();
    const QRect boxBefore = form->GroupBox3->geometry();
    form->resize(900, 700);
    QApplication::processEvents();
    EXPECT_EQ(form->StringGrid1->geometry(), before);
    EXPECT_EQ(form->GroupBox3->geometry(), boxBefore);
    form->showMaximized();
    QApplication::processEvents();
    EXPECT_EQ(form->GroupBox3->geometry(), boxBefore);
}

TEST_F(WindowTest, CellsAndLabelsShowMarkupAsPlainText) {
    TForm1::SetLabelText(form->Label1, "<b>V1</b>");
    EXPECT_EQ(form->Label1->text(), "<b>V1</b>");
    // text() returns the raw string in either format, so this is the check that tells them apart.
    // As rich text the label would draw only a bold V1, and the width below has to hold the tags
    // too.
    EXPECT_EQ(form->Label1->textFormat(), Qt::PlainText);
    EXPECT_GE(form->Label1->width(), form->Label1->fontMetrics().horizontalAdvance("<b>V1</b>"));
}

TEST_F(WindowTest, EveryControlHasANameForScreenReaders) {
    const QList<QWidget*> controls =
        form->findChildren<QWidget*>(QRegularExpression("^(Button|Label|GroupBox|StringGrid)"));
    // Ten buttons, four labels, three group boxes and the grid. A new control with such a name
    // changes this count.
    EXPECT_EQ(controls.size(), 18);
    for (QWidget* w : controls) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(face, nullptr) << w->objectName().toStdString();
        EXPECT_FALSE(face->text(QAccessible::Name).isEmpty()) << w->objectName().toStdString();
    }
    TForm1::SetLabelText(form->Label1, "V 2.1");
    // The description has to follow the new value, or a screen reader would still read out the
    // former one.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form->Label1)->text(QAccessible::Description),
              "V 2.1");
}
