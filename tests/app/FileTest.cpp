#include "tests/app/WindowFixture.h"
#include "tests/support/TestFiles.h"

#include "program/HexCodec.h"
#include "tests/app/FileDialogAnswer.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {} // namespace

// Save and Load through the window, each dialog answered like a person would: a typed name and
// OK, or Cancel.
class FileFixture : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_TRUE(files.isValid());
    }

    void save(const QString& name) {
        AnswerNextFileDialog(name, &filters);
        click(form->Button5);
    }
    void load(const QString& name) {
        AnswerNextFileDialog(name, &filters);
        click(form->Button6);
    }

    QTemporaryDir files;
    QStringList filters;
};

TEST_F(FileFixture, ProgramsSurviveSaveAndLoadByteForByte) {
    const QByteArray high = allByteValues(0x80, 0xFF);
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray(200, '\0'),
        QByteArray("\x00\x0a\x0d\x1a", 4) + high.left(64),
        high.mid(64), // 64 bytes
        QByteArray("\x07\x05\x0d\x0a\x0e\x00\x7f", 7),
    };
    const QString path = files.filePath("prog.kvu");
    for (const QByteArray& program : cases) {
        SCOPED_TRACE(program.size());
        form->Values.ProgramImage = program;
        save(path);
        EXPECT_EQ(contentOf(path), program);
        form->Values.ProgramImage = "something else";
        load(path);
        EXPECT_EQ(form->Values.ProgramImage, program);
        EXPECT_EQ(form->Values.HexImage, StrToHex(program));
        EXPECT_EQ(form->Values.RxCount, program.size());
        if (program.size() >= 2) {
            EXPECT_EQ(cell(1, 1), StrToHex(program.left(1)));
        }
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(filters.size(), 2 * int(std::size(cases)));
    EXPECT_EQ(filters.first(), "Programmdateien (*.kvu)");
    EXPECT_EQ(QDir(files.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"prog.kvu"});
}

TEST_F(FileFixture, ClearThenSaveWritesTwoHundredZeroBytesAndATypedNameGetsKvu) {
    click(form->Button8);
    save(files.filePath("cleared"));
    EXPECT_EQ(contentOf(files.filePath("cleared.kvu")), QByteArray(200, '\0'));
    // An existing file is replaced without a question.
    form->Values.ProgramImage = "\x01\x02";
    save(files.filePath("cleared.kvu"));
    EXPECT_EQ(contentOf(files.filePath("cleared.kvu")), "\x01\x02");
    EXPECT_TRUE(boxes.empty());
}

// Each file after the one before it: an accepted one shows its whole steps and nothing below
// them, a refused one leaves the grid and the step count as they were.
TEST_F(FileFixture, LoadJudgesTheLengthAndShowsOnlyTheLoadedSteps) {
    click(form->Button8); // rows 1..100 show 00 00
    struct Case {
        int size;
        int rxCount;
        bool refused;
        int steps;
    };
    const Case cases[] = {{0, 0, false, 0},    {200, 200, false, 100}, {7, 7, false, 3},
                          {201, 201, true, 0}, {4, 4, false, 2},       {65600, 64, true, 0},
                          {1, 1, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        boxes.clear();
        QByteArray bytes(c.size, Qt::Uninitialized);
        for (int i = 0; i < c.size; ++i)
            bytes[i] = char(0x11 + (i % 64)); // never 00: a filled cell differs from Clear's
        const QString path = files.filePath(QString("f%1.kvu").arg(c.size));
        put(path, bytes);
        QStringList before;
        for (int row = 1; row <= 100; ++row)
            before << cell(0, row) + '|' + cell(1, row) + '|' + cell(2, row);
        const QString countBefore = form->Label4->text();
        const QByteArray programBefore = form->Values.ProgramImage;
        const QByteArray hexBefore = form->Values.HexImage;
        load(path);
        EXPECT_EQ(form->Values.RxCount, c.rxCount);
        if (c.refused) {
            EXPECT_EQ(boxTexts(), QStringList{"Datensatz zu groß"});
            EXPECT_EQ(boxes[0].caption, "Error");
            EXPECT_EQ(boxes[0].icon, QMessageBox::NoIcon);
            // The program the user had stays, so a Write cannot send half of nothing.
            EXPECT_EQ(form->Values.ProgramImage, programBefore);
            EXPECT_EQ(form->Values.HexImage, hexBefore);
            EXPECT_EQ(form->Label4->text(), countBefore);
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(form->Values.ProgramImage, bytes);
            EXPECT_EQ(form->Values.HexImage, StrToHex(bytes));
            EXPECT_EQ(form->Label4->text(), QString::number(c.steps));
        }
        for (int row = 1; row <= 100; ++row) {
            QString expected = "||";
            if (c.refused)
                expected = before[row - 1];
            else if (row <= c.steps)
                expected = QString::number(row - 1) + '|' + StrToHex(bytes.mid(2 * row - 2, 1)) +
                           '|' + StrToHex(bytes.mid(2 * row - 1, 1));
            ASSERT_EQ(cell(0, row) + '|' + cell(1, row) + '|' + cell(2, row), expected)
                << "row " << row;
        }
    }
}

TEST_F(FileFixture, FailuresShowTheirCauseAndCancelChangesNothing) {
    form->Values.ProgramImage = "\x07\x05";
    form->Values.HexImage = "0705";
    form->Values.RxCount = 2;
    form->Button7->setText("HEX");
    TForm1::SetLabelText(form->Label4, "1");
    TForm1::SetLabelText(form->Label1, "V");

    ASSERT_TRUE(QFile::link("/dev/full", files.filePath("full.kvu")));
    load(QString()); // cancelled
    save(QString());
    EXPECT_EQ(form->Values.ProgramImage, "\x07\x05");
    EXPECT_TRUE(boxes.empty());

    struct Case {
        bool saving;
        QString path;
        QString shown;
    };
    const Case cases[] = {
        {false, files.filePath("missing.kvu"), "Datei nicht gefunden."},
        {false, files.filePath("no/such/folder.kvu"), "Ungültiger Dateiname."},
        {true, files.filePath("no/such/folder.kvu"), "Ungültiger Dateiname."},
        // Plain files only, and never a wait in open(): a device or pipe behind the name is
        // refused by cause and left alone.
        {true, files.filePath("full.kvu"), "Dateizugriff verweigert."},
        {false, files.filePath("pipe.kvu"), "Dateizugriff verweigert."},
        {true, files.filePath("pipe.kvu"), "Dateizugriff verweigert."},
        {false, "/dev/zero", "Dateizugriff verweigert."},
    };
    ASSERT_EQ(mkfifo(QFile::encodeName(files.filePath("pipe.kvu")).constData(), 0600), 0);
    alarm(60); // a window that waits for the pipe's other side ends the test program
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        boxes.clear();
        form->Values.ProgramImage = "\x07\x05";
        form->Values.HexImage = "0705";
        if (c.saving)
            save(c.path);
        else
            load(c.path);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Trelvan");
        EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
        EXPECT_EQ(boxes[0].text, c.shown);
        // Neither a failed Load nor a failed Save changes the program in memory.
        EXPECT_EQ(form->Values.ProgramImage, "\x07\x05");
        EXPECT_EQ(form->Values.HexImage, "0705");
        EXPECT_EQ(form->Values.RxCount, 2);
    }
    alarm(0);
    // A cancelled or failed command touches no caption and no label.
    EXPECT_EQ(form->Button7->text(), "HEX");
    EXPECT_EQ(form->Label4->text(), "1");
    EXPECT_EQ(form->Label1->text(), "V");
    EXPECT_EQ(linkButtons(), portClosedButtons());
}
