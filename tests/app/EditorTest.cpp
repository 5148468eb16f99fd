#include "FileDialogAnswer.h"
#include "ListingHelpers.h"
#include "TestFiles.h"
#include "WindowFixture.h"

#include "ClearedProgram.h"
#include "HexCodec.h"
#include "Listing.h"
#include "ListingEdit.h"
#include "ListingHighlighter.h"
#include "ProgramEditor.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <optional>

namespace {

// A program with a named code, an unnamed one and a lone byte at its end.
const QByteArray Sample("\x07\x05\x12\x34\x0e", 5);

// ENTER 1 HALT with comments, and the bytes it makes.
const QByteArray Commented = "; Fahrenheit, the start of it\n"
                             "00:  06  ENTER   00  ; the value in X\n"
                             "1     00\n"
                             "\n"
                             "HALT  00\n";
const QByteArray CommentedProgram("\x06\x00\x31\x00\x0e\x00", 6);

QPushButton* okButton(ProgramEditor& editor) {
    return editor.Buttons->button(QDialogButtonBox::Ok);
}

// The numbers (from 1) of the lines the editor marks.
QList<int> markedLines(ProgramEditor& editor) {
    QList<int> lines;
    for (const QTextEdit::ExtraSelection& mark : editor.Edit->extraSelections())
        lines << mark.cursor.blockNumber() + 1;
    return lines;
}

void replaceText(ProgramEditor& editor, const QByteArray& text) {
    editor.Edit->selectAll();
    editor.Edit->insertPlainText(QString::fromUtf8(text));
}

} // namespace

// The real window, active so that its keys reach it, and the editor answered from inside its own
// loop, as a person would use it.
class EditorFixture : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_TRUE(files.isValid());
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void TearDown() override {
        TFileDialog::SetHook({});
        WindowFixture::TearDown();
    }

    QString programFile(const QString& name, const QByteArray& program) {
        const QString path = files.filePath(name);
        put(path, program);
        return path;
    }

    // Ctrl+E on the grid, or what open does; answer runs once the editor is open and is to close
    // it. An editor the answer left open is cancelled, so that a failed check cannot hold the
    // test.
    void edit(const std::function<void(ProgramEditor&)>& answer,
              const std::function<void()>& open = {}) {
        const WhenOpens<ProgramEditor> opens(
            [&answer](ProgramEditor& editor) {
                editor.activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(&editor));
                answer(editor);
                if (editor.isVisible())
                    editor.reject();
            },
            WhenOpens<ProgramEditor>::Once, 10);
        if (open)
            open();
        else
            ctrl(form->StringGrid1, Qt::Key_E);
        ASSERT_TRUE(opens.opened()) << "no editor opened";
    }

    QTemporaryDir files;
};

TEST_F(EditorFixture, CtrlEAndTheMenuOpenTheProgramAsKorvuListsIt) {
    const QString file = programFile("p.kvu", Sample);
    form->LoadProgramFile(file);
    const QByteArray listed = korvuList(file);
    ASSERT_TRUE(listed.startsWith("00:  07  STO"));
    edit([&](ProgramEditor& editor) {
        EXPECT_EQ(editor.windowTitle(), "Programm bearbeiten");
        EXPECT_TRUE(editor.isModal());
        EXPECT_EQ(editor.Text().toUtf8(), listed);
        EXPECT_TRUE(QFontInfo(editor.Edit->font()).fixedPitch());
        EXPECT_TRUE(okButton(editor)->isEnabled());
        EXPECT_EQ(editor.Fault->text(), "");
        QTest::keyClick(editor.Edit, Qt::Key_Escape);
        EXPECT_FALSE(editor.isVisible());
    });

    // The grid's context menu opens the same.
    QAction* menuEntry = nullptr;
    for (QAction* action : form->StringGrid1->actions()) {
        if (action->text() == "Bearbeiten...")
            menuEntry = action;
    }
    ASSERT_NE(menuEntry, nullptr);
    EXPECT_EQ(menuEntry->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    edit(
        [&listed](ProgramEditor& editor) {
            EXPECT_EQ(editor.Text().toUtf8(), listed);
            editor.reject();
        },
        [menuEntry] { menuEntry->trigger(); });
    EXPECT_EQ(form->Values.ProgramImage, Sample);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EditorFixture, CompletionOffersTheMnemonicsThatBeginWithAWord) {
    edit([](ProgramEditor& editor) {
        QCompleter* completer = editor.Edit->Completer();
        QAbstractItemView* offer = completer->popup();
        QTest::keyClicks(editor.Edit, "st");
        ASSERT_TRUE(offer->isVisible());
        QStringList offered;
        for (int row = 0; row < completer->completionModel()->rowCount(); ++row)
            offered << completer->completionModel()->index(row, 0).data().toString();
        EXPECT_EQ(offered, QStringList{"STO"});

        // Return, which the open offer takes, puts the name in place of the word.
        QTest::keyClick(offer, Qt::Key_Return);
        EXPECT_FALSE(offer->isVisible());
        QTest::keyClicks(editor.Edit, " 05");
        EXPECT_EQ(editor.Text(), "STO 05");
        EXPECT_TRUE(okButton(editor)->isEnabled());

        // Several names share a start; none is offered inside a comment.
        QTest::keyClick(editor.Edit, Qt::Key_Return);
        QTest::keyClicks(editor.Edit, "GO");
        offered.clear();
        for (int row = 0; row < completer->completionModel()->rowCount(); ++row)
            offered << completer->completionModel()->index(row, 0).data().toString();
        EXPECT_EQ(offered, (QStringList{"GOTO", "GOSUB"}));
        QTest::keyClick(offer, Qt::Key_Escape);
        EXPECT_FALSE(offer->isVisible());
        EXPECT_TRUE(editor.isVisible()); // Escape closed the offer only
        QTest::keyClicks(editor.Edit, "TO 01 ; st");
        EXPECT_FALSE(offer->isVisible());
        EXPECT_EQ(editor.Text(), "STO 05\nGOTO 01 ; st");
    });
}

// A text that does not assemble, or holds no step, cannot be taken: OK is disabled, the faulty
// lines are marked and the first fault is named as the window names a pasted one.
TEST_F(EditorFixture, AFaultyTextIsMarkedAndCannotBeTaken) {
    form->LoadProgramFile(programFile("p.kvu", Sample));
    const struct {
        QByteArray text;
        QString fault;
        QList<int> marked;
    } cases[] = {
        {"STO 05\nHLAT 00\n",
         "Line 2, column 1: unknown mnemonic 'HLAT' (did you mean HALT?)",
         {2}},
        {"STO 5\n; fine\nRCL\n",
         "Line 1, column 5: bad operand '5' (two hex digits expected)",
         {1, 3}},
        {"00:  07  RCL     05\n",
         "Line 1, column 10: 'RCL' is not the mnemonic of code 07 (STO)",
         {1}},
        {"; a comment only\n\n", "Kein Programm im Text.", {}},
        {"", "Kein Programm im Text.", {}},
    };
    edit([&](ProgramEditor& editor) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text.toStdString());
            replaceText(editor, c.text);
            EXPECT_EQ(editor.Fault->text(), c.fault);
            EXPECT_EQ(markedLines(editor), c.marked);
            EXPECT_FALSE(okButton(editor)->isEnabled());
            QTest::keyClick(editor.Edit, Qt::Key_Return, Qt::ControlModifier);
            EXPECT_TRUE(editor.isVisible());
        }
        // On a faulty line, its own fault is named.
        replaceText(editor, "STO 5\n; fine\nRCL\n");
        editor.Edit->setTextCursor(QTextCursor(editor.Edit->document()->findBlockByNumber(2)));
        EXPECT_EQ(editor.Fault->text(), "Line 3, column 4: missing operand");
        // Mended, the marks and the fault go.
        replaceText(editor, "STO 05\nHALT 00\n");
        EXPECT_EQ(editor.Fault->text(), "");
        EXPECT_EQ(markedLines(editor), QList<int>{});
        EXPECT_TRUE(okButton(editor)->isEnabled());
        QTest::keyClick(editor.Edit, Qt::Key_Escape);
    });
    // Escape took nothing of it.
    EXPECT_EQ(form->Values.ProgramImage, Sample);
    EXPECT_EQ(form->Label4->text(), "2");
    EXPECT_EQ(cell(1, 1), "07");
    EXPECT_TRUE(boxes.empty());
}

// Ctrl+Return takes the text: the window holds its bytes, saves them, and shows them. The text
// comes back with its comments on the next edit, and the listing actions use it, until the
// program changes by other means.
TEST_F(EditorFixture, CtrlReturnReplacesTheProgramAndItsTextIsKept) {
    form->LoadProgramFile(programFile("p.kvu", Sample));
    edit([](ProgramEditor& editor) {
        replaceText(editor, Commented);
        ASSERT_TRUE(okButton(editor)->isEnabled());
        QTest::keyClick(editor.Edit, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_FALSE(editor.isVisible());
    });
    EXPECT_EQ(form->Values.ProgramImage.toHex(), CommentedProgram.toHex());
    EXPECT_EQ(form->Values.HexImage, StrToHex(CommentedProgram));
    EXPECT_EQ(form->Values.RxCount, 6);
    EXPECT_EQ(form->Label4->text(), "3");
    EXPECT_EQ(cell(1, 1), "06");
    EXPECT_EQ(cell(1, 2), "31");
    AnswerNextFileDialog(files.filePath("saved.kvu"));
    click(form->Button5);
    EXPECT_EQ(contentOf(files.filePath("saved.kvu")).toHex(), CommentedProgram.toHex());

    edit([](ProgramEditor& editor) {
        EXPECT_EQ(editor.Text().toUtf8(), Commented);
        editor.Edit->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor.Edit, "; checked");
        // OK takes it as Ctrl+Return does.
        QTest::mouseClick(okButton(editor), Qt::LeftButton);
    });
    const QByteArray kept = Commented + "; checked\n";
    EXPECT_EQ(form->Values.ProgramImage.toHex(), CommentedProgram.toHex());
    AnswerNextFileDialog(files.filePath("kept.txt"));
    GridAction(*form, "Save listing as...")->trigger();
    EXPECT_EQ(contentOf(files.filePath("kept.txt")), kept);
    form->StringGrid1->clearSelection();
    GridAction(*form, "Copy listing")->trigger(); // the whole program
    EXPECT_EQ(QGuiApplication::clipboard()->text().toUtf8(), kept);

    // Another program, by Clear: its own listing.
    click(form->Button8);
    edit([](ProgramEditor& editor) {
        EXPECT_EQ(editor.Text().toUtf8(), ListingOf(ClearedProgram()));
        QTest::keyClick(editor.Edit, Qt::Key_Escape);
    });
    EXPECT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
}

TEST_F(EditorFixture, CtrlZBringsTheProgramBeforeTheEditBack) {
    form->LoadProgramFile(programFile("p.kvu", Sample));
    edit([](ProgramEditor& editor) {
        replaceText(editor, Commented);
        QTest::keyClick(editor.Edit, Qt::Key_Return, Qt::ControlModifier);
    });
    ASSERT_EQ(form->Values.ProgramImage, CommentedProgram);
    ctrl(form->StringGrid1, Qt::Key_Z);
    EXPECT_EQ(form->Values.ProgramImage, Sample);
    EXPECT_EQ(form->Values.HexImage, StrToHex(Sample));
    EXPECT_EQ(form->Label4->text(), "2");
    EXPECT_EQ(cell(1, 1), "07");
}

// The editor's size and place are the user's, kept beside terminal.ini but not in it.
TEST_F(EditorFixture, TheEditorKeepsItsSizeForTheNextTime) {
    QSize first;
    edit([&first](ProgramEditor& editor) {
        first = editor.size();
        editor.resize(first + QSize(120, 80));
        QTest::keyClick(editor.Edit, Qt::Key_Escape);
    });
    QSize next;
    edit([&next](ProgramEditor& editor) {
        next = editor.size();
        QTest::keyClick(editor.Edit, Qt::Key_Escape);
    });
    EXPECT_EQ(next, first + QSize(120, 80));
    EXPECT_TRUE(QFile::exists(form->UserSettingsFile()));
    EXPECT_EQ(QFileInfo(form->UserSettingsFile()).absolutePath(),
              QFileInfo(settings.path()).absoluteFilePath());
    form->close();
    EXPECT_FALSE(contentOf(settings.filePath("terminal.ini")).contains("ProgramEditor"));
}

// Each part of a step in its own colour; words the assembler cannot place stay plain.
TEST(ListingHighlighter, ColoursEachPartOfAStep) {
    using Part = ListingHighlighter::Part;
    const struct {
        QString line;
        QList<std::pair<QString, std::optional<Part>>> words;
    } cases[] = {
        {"00:  07  STO     05  ; first",
         {{"00:", Part::Label},
          {"07", Part::Code},
          {"STO", Part::Mnemonic},
          {"05", Part::Operand},
          {"; first", Part::Comment}}},
        {"HALT 00", {{"HALT", Part::Mnemonic}, {"00", Part::Operand}}},
        {"0E  --", {{"0E", Part::Code}, {"--", Part::Operand}}},
        {"FOO 5 ;x", {{"FOO", std::nullopt}, {"5", std::nullopt}, {";x", Part::Comment}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        QTextDocument document(c.line);
        ListingHighlighter highlighter(&document);
        highlighter.rehighlight();
        const QList<QTextLayout::FormatRange> ranges = document.firstBlock().layout()->formats();
        for (const auto& [word, part] : c.words) {
            SCOPED_TRACE(word.toStdString());
            const int at = int(c.line.indexOf(word));
            ASSERT_GE(at, 0);
            std::optional<QTextCharFormat> found;
            for (const QTextLayout::FormatRange& range : ranges) {
                if (range.start == at && range.length == word.size())
                    found = range.format;
            }
            ASSERT_EQ(found.has_value(), part.has_value());
            if (part) {
                EXPECT_EQ(*found, ListingHighlighter::FormatOf(*part));
            }
        }
    }
}
