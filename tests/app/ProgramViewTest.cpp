#include "tests/app/FileDialogAnswer.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <string>

namespace {

// Fahrenheit from Celsius in register 00: nine steps.
const QByteArray
    NineSteps("\x08\x00\x39\x00\x03\x00\x35\x00\x04\x00\x33\x00\x32\x00\x01\x00\x0e\x00", 18);
const QStringList NineMnemonics{"RCL", "9", "*", "5", "/", "3", "2", "+", "HALT"};
// The area of a circle from its radius in register 00: six steps.
const QByteArray SixSteps("\x08\x00\x06\x00\x03\x00\x50\x00\x03\x00\x0e\x00", 12);
const QStringList SixMnemonics{"RCL", "ENTER", "*", "PI", "*", "HALT"};
// Three steps and a seventh byte that belongs to none.
const QByteArray SevenBytes("\x07\x05\x0e\x00\x01\x02\x03", 7);

QStringList hexCodes(const QByteArray& program) {
    QStringList codes;
    for (qsizetype i = 0; i + 1 < program.size(); i += 2)
        codes << QString::asprintf("%02X", quint8(program[i]));
    return codes;
}

// Rows 1..100, one line "PC|Code|Adr" each: the program's steps with these Code texts, then
// empty rows.
std::string expectedRows(const QByteArray& program, const QStringList& codes) {
    QStringList rows;
    for (int r = 0; r < 100; ++r) {
        if (r < codes.size())
            rows << QString("%1|%2|%3")
                        .arg(r)
                        .arg(codes[r])
                        .arg(QString::asprintf("%02X", quint8(program[2 * r + 1])));
        else
            rows << "||";
    }
    return rows.join('\n').toStdString();
}

} // namespace

// The window against the simulator, with program files to load and save.
class ProgramViewFixture : public LinkFixture {
protected:
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = files.filePath(name);
        put(path, bytes);
        return path;
    }
    void load(const QString& path) {
        AnswerNextFileDialog(path);
        click(form->Button6);
    }
    void save(const QString& path) {
        AnswerNextFileDialog(path);
        click(form->Button5);
    }
    std::string shownRows() const {
        QStringList rows;
        for (int r = 1; r <= 100; ++r)
            rows << cell(0, r) + '|' + cell(1, r) + '|' + cell(2, r);
        return rows.join('\n').toStdString();
    }

    QTemporaryDir files;
};

// Each transfer leaves the grid and the count beside "PC:" showing the program in memory, even
// when the program is shorter than the one before or RxCount still counts a version reply.
TEST_F(ProgramViewFixture, GridAndStepCountFollowEveryTransfer) {
    ASSERT_EQ(KorvuSimulator::defaultVersion().size(), 9);
    sim.setProgram(NineSteps);
    const QString six = file("six.kvu", SixSteps);
    const QString seven = file("seven.kvu", SevenBytes);
    struct Action {
        const char* what;
        std::function<void()> run;
        QByteArray program;
    };
    const Action actions[] = {
        {"Read",
         [&] {
             connectLinked();
             click(form->Button3);
         },
         NineSteps},
        {"Load of a shorter program", [&] { load(six); }, SixSteps},
        {"Clear", [&] { click(form->Button8); }, QByteArray(200, '\0')},
        {"Load of 7 bytes", [&] { load(seven); }, SevenBytes},
        {"Write after a Connect",
         [&] {
             connectLinked();
             ASSERT_EQ(form->Values.RxCount, 9);
             click(form->Button4);
         },
         SevenBytes},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.what);
        a.run();
        EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(", ").toStdString();
        EXPECT_EQ(form->Values.ProgramImage, a.program);
        EXPECT_EQ(form->Label4->text(), QString::number(a.program.size() / 2));
        EXPECT_EQ(shownRows(), expectedRows(a.program, hexCodes(a.program)));
    }
    // The seventh byte is no step, but it is kept: Save gives back all 7 bytes, and the
    // calculator got them all.
    save(files.filePath("back.kvu"));
    QFile back(files.filePath("back.kvu"));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), SevenBytes);
    EXPECT_TRUE(QTest::qWaitFor([this] { return sim.program() == SevenBytes; }, 3000));
}

// The caption says which form is on, and every fill keeps to it.
TEST_F(ProgramViewFixture, ReadAndLoadKeepTheViewThatIsOn) {
    const QString nine = file("nine.kvu", NineSteps);
    click(form->Button7);
    ASSERT_EQ(form->Button7->text(), "HEX"); // the mnemonics are on; a click brings hex back

    load(nine);
    EXPECT_EQ(shownRows(), expectedRows(NineSteps, NineMnemonics));
    EXPECT_EQ(form->Label4->text(), "9");

    sim.setProgram(SixSteps);
    connectLinked();
    click(form->Button3);
    EXPECT_EQ(shownRows(), expectedRows(SixSteps, SixMnemonics));
    EXPECT_EQ(form->Label4->text(), "6");
    EXPECT_EQ(form->Button7->text(), "HEX");

    click(form->Button7);
    EXPECT_EQ(form->Button7->text(), "ASM");
    EXPECT_EQ(shownRows(), expectedRows(SixSteps, hexCodes(SixSteps)));
    load(nine);
    EXPECT_EQ(shownRows(), expectedRows(NineSteps, hexCodes(NineSteps)));
    EXPECT_TRUE(boxes.empty());
}
