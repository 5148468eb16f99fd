#include "tests/app/FileDialogAnswer.h"
#include "tests/app/ListingHelpers.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/TestFiles.h"

#include "app/ListingEdit.h"
#include "app/ListingHighlighter.h"
#include "app/ListingPrint.h"
#include "app/ProgramEditor.h"
#include "program/ClearedProgram.h"
#include "program/HexCodec.h"
#include "program/Listing.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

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
    edit([this](ProgramEditor& editor) {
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
        EXPECT_TRUE(editor.isVisible()); // Escape closed the offer only, and asked nothing
        EXPECT_TRUE(boxes.empty());
        QTest::keyClicks(editor.Edit, "TO 01 ; st");
        EXPECT_FALSE(offer->isVisible());
        EXPECT_EQ(editor.Text(), "STO 05\nGOTO 01 ; st");

        // Tab takes the offer as Return does, and the focus stays in the text.
        QTest::keyClick(editor.Edit, Qt::Key_Return);
        QTest::keyClicks(editor.Edit, "rc");
        ASSERT_TRUE(offer->isVisible());
        QTest::keyClick(offer, Qt::Key_Tab);
        EXPECT_FALSE(offer->isVisible());
        // The dialog's focus, whether or not the window is active at this moment.
        EXPECT_EQ(editor.focusWidget(), editor.Edit);
        EXPECT_EQ(editor.Text(), "STO 05\nGOTO 01 ; st\nRCL");
    });
}

// A changed text is left only when the user says so: Escape, Cancel and the close box ask.
TEST_F(EditorFixture, EscapeAndCancelAskBeforeAChangedTextIsLost) {
    form->LoadProgramFile(programFile("p.kvu", Sample));
    edit([this](ProgramEditor& editor) {
        // Changed and changed back is no change.
        QTest::keyClicks(editor.Edit, "x");
        QTest::keyClick(editor.Edit, Qt::Key_Backspace);
        QTest::keyClick(editor.Edit, Qt::Key_Escape);
        EXPECT_FALSE(editor.isVisible());
    });
    EXPECT_TRUE(boxes.empty());
    edit([this](ProgramEditor& editor) {
        QPushButton* cancel = editor.Buttons->button(QDialogButtonBox::Cancel);
        QTest::keyClicks(editor.Edit, "; a note");
        QTest::keyClick(editor.Edit, Qt::Key_Return);
        answerQuestionsWith(QMessageBox::No);
        QTest::keyClick(editor.Edit, Qt::Key_Escape);
        EXPECT_TRUE(editor.isVisible());
        QTest::mouseClick(cancel, Qt::LeftButton);
        EXPECT_TRUE(editor.isVisible());
        editor.close();
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(editor.Text().left(9), "; a note\n");
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_EQ(boxes[0].caption, "Trelvan");
        EXPECT_EQ(boxes[0].text, "Änderungen verwerfen?");
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
        answerQuestionsWith(QMessageBox::Yes);
        QTest::mouseClick(cancel, Qt::LeftButton);
        EXPECT_FALSE(editor.isVisible());
    });
    EXPECT_EQ(boxTexts(), QStringList(4, "Änderungen verwerfen?"));
    EXPECT_EQ(form->Values.ProgramImage, Sample);
}

// A paste that would pass 64 KiB or 2000 lines is refused whole, with a notice; the text stays.
TEST_F(EditorFixture, ATextLargerThanAListingIsRefusedAtOnce) {
    edit([this](ProgramEditor& editor) {
        const QString before = editor.Text();
        const QString refused = "Der Text ist zu groß: höchstens 64 KiB und 2000 Zeilen.";
        for (const QString& pasted :
             {QString(3 * 1024 * 1024, u'x'), QString(65 * 1024, u'\u00e4').left(33 * 1024),
              QStringLiteral("HALT\n").repeated(2500)}) {
            boxes.clear();
            QGuiApplication::clipboard()->setText(pasted);
            ctrl(editor.Edit, Qt::Key_V);
            EXPECT_EQ(editor.Text(), before);
            EXPECT_EQ(boxTexts(), QStringList{refused});
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes[0].caption, "Error");
        }
        // Within the limits a paste is taken.
        boxes.clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("; a comment line\n").repeated(1000));
        editor.Edit->moveCursor(QTextCursor::End);
        ctrl(editor.Edit, Qt::Key_V);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(editor.Text().size(), before.size() + 17 * 1000);
        editor.reject();
    });
}

// A jump given as a number whose step moved is named, with a button that keeps its old step;
// the text taken is renumbered, and every listing of the program numbers its steps alike.
TEST_F(EditorFixture, AJumpWhoseStepMovedIsNamedAndKeptInOneClick) {
    const QByteArray loop("\x0f\x00\x08\x01\x0a\x01", 6); // CX, RCL 01, GOTO 01
    form->LoadProgramFile(programFile("loop.kvu", loop));
    edit([](ProgramEditor& editor) {
        EXPECT_FALSE(editor.KeepTarget->isVisible());
        QTextCursor at(editor.Edit->document()->findBlockByNumber(1));
        editor.Edit->setTextCursor(at);
        QTest::keyClicks(editor.Edit, "CX 00");
        QTest::keyClick(editor.Edit, Qt::Key_Return);
        EXPECT_EQ(editor.Fault->text(), "GOTO 01 zeigt jetzt auf CX, vorher RCL 01");
        ASSERT_TRUE(editor.KeepTarget->isVisible());
        EXPECT_EQ(editor.Findings->count(), 1);
        EXPECT_TRUE(okButton(editor)->isEnabled()); // a warning, not a fault
        QTest::mouseClick(editor.KeepTarget, Qt::LeftButton);
        EXPECT_EQ(editor.Fault->text(), "");
        EXPECT_FALSE(editor.KeepTarget->isVisible());
        EXPECT_TRUE(editor.Text().endsWith("02:  0A  GOTO    02\n"));
        QTest::keyClick(editor.Edit, Qt::Key_Return, Qt::ControlModifier);
    });
    const QByteArray taken("\x0f\x00\x0f\x00\x08\x01\x0a\x02", 8);
    ASSERT_EQ(form->Values.ProgramImage.toHex(), taken.toHex());
    const QByteArray renumbered = "00:  0F  CX      00\n"
                                  "01:  CX 00\n"
                                  "02:  08  RCL     01\n"
                                  "03:  0A  GOTO    02\n";
    form->StringGrid1->clearSelection();
    GridAction(*form, "Listing kopieren")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toUtf8(), renumbered);
    AnswerNextFileDialog(files.filePath("loop.txt"));
    GridAction(*form, "Listing speichern unter...")->trigger();
    EXPECT_EQ(contentOf(files.filePath("loop.txt")), renumbered);
    // The printed page numbers each step as the kept text does.
    const QString page = ListingPage({QString(), QDateTime::currentDateTime(), taken});
    const AsmResult kept = Assemble(renumbered);
    ASSERT_EQ(kept.steps.size(), 4);
    for (qsizetype step = 0; step < kept.steps.size(); ++step) {
        EXPECT_EQ(kept.steps[step].stepLabelNumber, step);
        EXPECT_TRUE(page.contains(
            QString::fromLatin1(StepLabel(int(step)) + "  " + StrToHex(taken.mid(2 * step, 1)))))
            << step;
    }
    // With labels, as korvu list --labels names them, comments and all.
    GridAction(*form, "Listing mit Sprungzielen kopieren")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toUtf8(),
              QByteArray(renumbered)
                  .replace("02:  08", "s02:\n02:  08")
                  .replace("GOTO    02", "GOTO    s02"));
    EXPECT_TRUE(boxes.empty());
}

// The program check's findings stand in the list with their lines; they do not stop a take.
// "Sprungziele benennen" turns the jumps into names in one step.
TEST_F(EditorFixture, TheListNamesWhatTheCheckFindsAndJumpsCanBeNamed) {
    edit([](ProgramEditor& editor) {
        replaceText(editor, "GOTO 05\n12 00\nGOSUB 00\n0E --");
        QStringList listed;
        for (int row = 0; row < editor.Findings->count(); ++row)
            listed << editor.Findings->item(row)->text();
        EXPECT_EQ(listed,
                  (QStringList{"Line 1: 00: GOTO 05 goes to step 5, beyond the last step (03)",
                               "Line 2: 01: code 12 has no mnemonic",
                               "Line 4: 03: the program ends with a lone code byte (0E): its "
                               "operand is missing"}));
        EXPECT_TRUE(okButton(editor)->isEnabled());
        // A click on an entry goes to its line.
        QTest::mouseClick(editor.Findings->viewport(), Qt::LeftButton, {},
                          editor.Findings->visualItemRect(editor.Findings->item(1)).center());
        EXPECT_EQ(editor.Edit->textCursor().blockNumber(), 1);

        QTest::mouseClick(editor.NameJumps, Qt::LeftButton);
        EXPECT_EQ(editor.Text(), "s00:\nGOTO 05\n12 00\nGOSUB s00\n0E --");
        editor.Edit->undo();
        EXPECT_EQ(editor.Text(), "GOTO 05\n12 00\nGOSUB 00\n0E --");
        editor.reject();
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
        {"STO 5\n; fine\nRCL 1\n",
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
        replaceText(editor, "STO 5\n; fine\nRCL 1\n");
        editor.Edit->setTextCursor(QTextCursor(editor.Edit->document()->findBlockByNumber(2)));
        EXPECT_EQ(editor.Fault->text(),
                  "Line 3, column 5: bad operand '1' (two hex digits expected)");
        // Mended, the marks and the fault go.
        replaceText(editor, "STO 05\nHALT 00\n");
        EXPECT_EQ(editor.Fault->text(), "");
        EXPECT_EQ(markedLines(editor), QList<int>{});
        EXPECT_TRUE(okButton(editor)->isEnabled());
        answerQuestionsWith(QMessageBox::Yes);
        QTest::keyClick(editor.Edit, Qt::Key_Escape);
    });
    // Escape, once the changes were given up, took nothing of them.
    EXPECT_EQ(form->Values.ProgramImage, Sample);
    EXPECT_EQ(form->Label4->text(), "2");
    EXPECT_EQ(cell(1, 1), "07");
    EXPECT_EQ(boxTexts(), QStringList{"Änderungen verwerfen?"});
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
        EXPECT_EQ(
            editor.Text().toUtf8(),
            QByteArray(Commented).replace("\n1 ", "\n01:  1 ").replace("\nHALT", "\n02:  HALT"));
        editor.Edit->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor.Edit, "; checked");
        // OK takes it as Ctrl+Return does.
        QTest::mouseClick(okButton(editor), Qt::LeftButton);
    });
    // Taken renumbered: each step line has its number.
    const QByteArray kept = "; Fahrenheit, the start of it\n"
                            "00:  06  ENTER   00  ; the value in X\n"
                            "01:  1     00\n"
                            "\n"
                            "02:  HALT  00\n"
                            "; checked\n";
    EXPECT_EQ(form->Values.ProgramImage.toHex(), CommentedProgram.toHex());
    AnswerNextFileDialog(files.filePath("kept.txt"));
    GridAction(*form, "Listing speichern unter...")->trigger();
    EXPECT_EQ(contentOf(files.filePath("kept.txt")), kept);
    form->StringGrid1->clearSelection();
    GridAction(*form, "Listing kopieren")->trigger(); // the whole program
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

// A pipe planted as korvu-commander.conf gives no writer: the editor opens and closes with its
// first size, "Schreiben und prüfen" starts off and can be switched, and nothing waits for it.
TEST_F(EditorFixture, APipeInPlaceOfTheWindowsOwnSettingsNeverBlocks) {
    form.reset();
    const QString conf = settings.filePath("korvu-commander.conf");
    ASSERT_EQ(mkfifo(QFile::encodeName(conf).constData(), 0600), 0);
    alarm(60); // a window that waits for a writer ends the test program instead of hanging
    makeForm();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QAction* check = GridAction(*form, QStringLiteral("Schreiben und prüfen"));
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->isChecked());
    check->trigger();
    QSize first;
    for (int i = 0; i < 2; ++i) {
        edit([&first](ProgramEditor& editor) {
            if (first.isEmpty())
                first = editor.size();
            EXPECT_EQ(editor.size(), first);
            editor.resize(first + QSize(120, 80));
            QTest::keyClick(editor.Edit, Qt::Key_Escape);
        });
    }
    alarm(0);
    EXPECT_TRUE(QFileInfo(conf).exists());
    EXPECT_FALSE(QFileInfo(conf).isFile());
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(" | ").toStdString();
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
        {"03: loop: RCL 01",
         {{"03:", Part::Label},
          {"loop:", Part::Name},
          {"RCL", Part::Mnemonic},
          {"01", Part::Operand}}},
        {"GOTO done ; x", {{"GOTO", Part::Mnemonic}, {"done", Part::Name}}},
        {"STO done", {{"STO", Part::Mnemonic}, {"done", std::nullopt}}},
        {"0E  HALT", {{"0E", Part::Code}, {"HALT", Part::Mnemonic}}},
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
