#include "tests/app/FileDialogAnswer.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/TestFiles.h"

#include "program/HexCodec.h"
#include "program/Listing.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>

namespace {

const QByteArray FromCalculator("\x07\x05\x0e\x00\x80\xff", 6);
const QByteArray FromFile("\x08\x00\x39\x00\x0e\x00\x01", 7);
const QByteArray Pasted("\x35\x0d\x12\x34", 4);

} // namespace

// The window against the simulator, with the program as the user sees it recorded at each step.
class UndoFixture : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        ASSERT_TRUE(files.isValid());
        undo = GridAction(*form, QStringLiteral("Rückgängig"));
        redo = GridAction(*form, QStringLiteral("Wiederholen"));
        ASSERT_TRUE(undo && redo);
    }

    // ProgramImage, HexImage, "PC:" and the grid's first and last step rows.
    QStringList shown() const {
        QStringList parts{QString::fromLatin1(form->Values.ProgramImage.toHex()),
                          QString::fromLatin1(form->Values.HexImage), form->Label4->text()};
        for (int row : {1, 2, 3, 4, 100})
            parts << cell(0, row) + '|' + cell(1, row) + '|' + cell(2, row);
        return parts;
    }
    // What undo must leave alone: the link, the line's counters and bytes, the calculator.
    QStringList linkState() const {
        QStringList parts{form->Label1->text(), QString::number(form->Values.RxCount),
                          QString::fromLatin1(form->Values.RxBuffer.toHex()),
                          QString::fromLatin1(sim.received().toHex()),
                          QString::fromLatin1(sim.program().toHex())};
        for (bool enabled : linkButtons())
            parts << (enabled ? "on" : "off");
        return parts;
    }

    QTemporaryDir files;
    QAction* undo = nullptr;
    QAction* redo = nullptr;
};

// Read, Load, Clear and a paste are one step each; undo walks back through them by key and by
// menu, redo forward again, and neither touches the link, the calculator or a file.
TEST_F(UndoFixture, UndoAndRedoWalkThroughEveryChangeOfTheProgram) {
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    QList<QStringList> states{shown()};
    states[0][2] = "0"; // "PC:" is empty until a program is shown; the empty one has 0 steps

    sim.setProgram(FromCalculator);
    connectLinked();
    click(form->Button3);
    ASSERT_EQ(form->Values.ProgramImage, FromCalculator);
    states << shown();
    const QString file = files.filePath("f.kvu");
    put(file, FromFile);
    AnswerNextFileDialog(file);
    click(form->Button6);
    ASSERT_EQ(form->Values.ProgramImage, FromFile);
    states << shown();
    click(form->Button8);
    click(form->Button8); // the same program again is no step of its own
    ASSERT_EQ(form->Values.ProgramImage, QByteArray(200, '\0'));
    states << shown();
    QGuiApplication::clipboard()->setText(QString::fromLatin1(ListingOf(Pasted)));
    PressKeys(form->StringGrid1, Qt::CTRL | Qt::Key_V);
    ASSERT_EQ(form->Values.ProgramImage, Pasted);
    states << shown();
    connectLinked();
    const QStringList link = linkState();
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(" | ").toStdString();

    // Back by Ctrl+Z and the menu in turn, then forward by each of the three ways.
    for (qsizetype i = states.size() - 2; i >= 0; --i) {
        SCOPED_TRACE(i);
        if (i % 2)
            PressKeys(form->StringGrid1, Qt::CTRL | Qt::Key_Z);
        else
            undo->trigger();
        EXPECT_EQ(shown(), states[i]);
        EXPECT_EQ(linkState(), link);
    }
    EXPECT_FALSE(undo->isEnabled());
    const QList<std::function<void()>> forward{
        [&] { PressKeys(form->Button_Open, Qt::CTRL | Qt::SHIFT | Qt::Key_Z); },
        [&] { PressKeys(form->StringGrid1, Qt::CTRL | Qt::Key_Y); },
        [&] { redo->trigger(); },
    };
    for (qsizetype i = 1; i < states.size(); ++i) {
        SCOPED_TRACE(i);
        forward[i % forward.size()]();
        EXPECT_EQ(shown(), states[i]);
        EXPECT_EQ(linkState(), link);
    }
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_EQ(contentOf(file), FromFile);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(" | ").toStdString();

    // A change after an undo takes the place of the steps undone.
    undo->trigger();
    undo->trigger();
    EXPECT_TRUE(redo->isEnabled());
    click(form->Button8);
    EXPECT_FALSE(redo->isEnabled());
    undo->trigger();
    EXPECT_EQ(shown(), states[2]);
}

// Many more steps back than a person makes in a session, each the program it was.
TEST_F(UndoFixture, AHundredAndFiftyStepsGoBackOneByOne) {
    constexpr int steps = 150;
    const auto programOf = [](int n) { return QByteArray(2 * (n % 7 + 1), char(n)); };
    for (int n = 1; n <= steps; ++n)
        form->ReplaceProgram(programOf(n), n % 2 ? ProgramOrigin::Text : ProgramOrigin::File);
    for (int n = steps - 1; n >= 1; --n) {
        undo->trigger();
        ASSERT_EQ(form->Values.ProgramImage.toHex(), programOf(n).toHex()) << n;
        ASSERT_EQ(form->Values.HexImage, StrToHex(programOf(n)));
        ASSERT_EQ(form->Label4->text(), QString::number(n % 7 + 1));
    }
    undo->trigger();
    EXPECT_EQ(form->Values.ProgramImage, QByteArray());
    EXPECT_EQ(form->Label4->text(), "0");
    EXPECT_FALSE(undo->isEnabled());
}
