#include "tests/app/ListingHelpers.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/TestFiles.h"

#include "app/Application.h"
#include "app/BusyCursor.h"
#include "app/ListingPrint.h"
#include "app/WindowActions.h"
#include "program/HexCodec.h"
#include "tests/app/FileDialogAnswer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QSignalSpy>
#include <QUrl>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The text of a PDF file as pdftotext reads it, every run of blanks and line ends as one blank.
QString pdfText(const QString& pdf) {
    const ProgramRun pdftotext =
        runProgram(QStringLiteral("pdftotext"), {"-layout", pdf, "-"}, 10000);
    if (pdftotext.exitCode != 0)
        return QStringLiteral("<pdftotext failed (scripts/setup installs poppler-utils)>");
    return QString::fromUtf8(pdftotext.out).simplified();
}

QByteArray sampleProgram() {
    // Named and unnamed codes, both NOPs, a code past the table, the bytes 00, 0A, 0D, FF.
    return QByteArray("\x07\x05\x0e\x00\x12\x34\x4f\x00\x00\x0a\x0d\xff\x35\x0d\xff\x80", 16);
}

// Saves the printed page as a PDF through the window's own file dialog, the name typed.
void SavePdf(TForm1& form, const QString& pdf) {
    QAction* save = GridAction(form, QStringLiteral("Als PDF speichern..."));
    ASSERT_NE(save, nullptr);
    AnswerNextFileDialog(pdf);
    save->trigger();
}

void selectSteps(TStringGrid* grid, int first, int last) {
    grid->selectionModel()->select(
        QItemSelection(grid->model()->index(first, 1), grid->model()->index(last, 2)),
        QItemSelectionModel::ClearAndSelect);
}

QString clipboard() {
    return QGuiApplication::clipboard()->text();
}

} // namespace

// The window with its listing actions, active so that its keys reach it.
class ListingFixture : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_TRUE(files.isValid());
        activate();
    }
    void activate() {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void paste(const QByteArray& listing) {
        QGuiApplication::clipboard()->setText(QString::fromUtf8(listing));
        ctrl(form->StringGrid1, Qt::Key_V);
    }
    QString programFile(const QString& name, const QByteArray& program) {
        const QString path = files.filePath(name);
        put(path, program);
        return path;
    }
    void drop(const QStringList& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(form.get(), &enter);
        dragAccepted = enter.isAccepted();
        if (!dragAccepted)
            return;
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(form.get(), &dropped);
        // The drop is taken once it has ended.
        QCoreApplication::processEvents();
    }

    QTemporaryDir files;
    bool dragAccepted = false;
};

TEST_F(ListingFixture, TheGridsContextMenuHoldsTheListingActions) {
    auto* grid = form->StringGrid1;
    EXPECT_EQ(grid->contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList texts;
    for (const QAction* a : grid->actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{
                         "Vom Rechner lesen", "Zum Rechner schreiben", "", "Rückgängig",
                         "Wiederholen", "", "Listing kopieren", "Listing mit Sprungzielen kopieren",
                         "Listing einfügen", "Listing speichern unter...", "Drucken...",
                         "Als PDF speichern...", "Bearbeiten...", "", "Leitungsprotokoll...",
                         "Schreiben und prüfen", "", "Zuletzt geöffnet", "Tasten und Menü..."}));
}

// Pasting what korvu lists gives back the bytes, as a Load would have brought them: grid, step
// count and the view the caption names.
TEST_F(ListingFixture, PasteOfKorvuListOutputGivesBackTheBytes) {
    QByteArray everyCode;
    for (int code = 0; code < 100; ++code)
        everyCode += QByteArray(1, char(code * 5 % 256)) + char(255 - code);
    struct Case {
        QByteArray program;
        const char* caption; // of the ASM/HEX button while pasting
        QString firstCode;   // row 1 under "Code"
    };
    const Case cases[] = {
        {sampleProgram(), "ASM", "07"},
        {sampleProgram(), "HEX", "STO"},
        {everyCode, "ASM", "00"},
        {QByteArray("\x0e\x00\xaa", 3), "HEX", "HALT"}, // a lone byte at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program.toHex().toStdString() + " " + c.caption);
        form->Values = SharedValues{};
        form->Button7->setText(c.caption);
        paste(korvuList(programFile("p.kvu", c.program)));
        EXPECT_EQ(form->Values.ProgramImage.toHex(), c.program.toHex());
        EXPECT_EQ(form->Values.HexImage, StrToHex(c.program));
        EXPECT_EQ(form->Values.RxCount, c.program.size());
        EXPECT_EQ(form->Label4->text(), QString::number(c.program.size() / 2));
        EXPECT_EQ(cell(1, 1), c.firstCode);
        EXPECT_EQ(form->Button7->text(), c.caption);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ListingFixture, ABadLineNamesItsNumberAndAProgramTooLongIsRefused) {
    const QByteArray program("\x07\x05\x0e\x00", 4);
    QByteArray tooLong;
    for (int i = 0; i <= 100; ++i)
        tooLong += "HALT 00\n";
    struct Case {
        QByteArray listing;
        QString caption, text;
    };
    const Case cases[] = {
        {"STO 05\n; fine so far\nFOO 01\nBAR 02\n", "Trelvan",
         "Line 3, column 1: unknown mnemonic 'FOO'"},
        {"00:  07  STO     05\n01:  0E  HALT    0\n", "Trelvan",
         "Line 2, column 18: bad operand '0' (two hex digits expected)"},
        {"nowhere: RCL 01\nGOTO Nowhere\n", "Trelvan", "Line 2, column 6: unknown label 'Nowhere'"},
        // The user's own characters, and bytes that are no text escaped.
        {"H\xc3\x84LT\n", "Trelvan",
         "Line 1, column 1: unknown mnemonic 'H\u00c4LT' (did you mean HALT?)"},
        {tooLong, "Error", "Datensatz zu groß"},
        // A malformed step among too many is named first.
        {tooLong + "HALT 0\n", "Trelvan",
         "Line 102, column 6: bad operand '0' (two hex digits expected)"},
        // Blanks and comments, or nothing at all, are no program.
        {"; a comment\n\n   \t\n; and another\n", "Error", "Kein Programm im Text."},
        {"", "Error", "Kein Programm im Text."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        form->Values.ProgramImage = program;
        form->Values.HexImage = StrToHex(program);
        form->Values.RxCount = 4;
        form->FillStepGrid(CodeForm::HexForm);
        boxes.clear();
        paste(c.listing);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, c.caption);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(form->Values.ProgramImage, program);
        EXPECT_EQ(form->Values.HexImage, StrToHex(program));
        EXPECT_EQ(form->Values.RxCount, 4);
        EXPECT_EQ(cell(1, 2), "0E");
        EXPECT_EQ(cell(1, 3), "");
    }
}

// The listing goes where program files go, through the same save: a typed name gets .txt, a
// missing folder is named by the same message.
TEST_F(ListingFixture, SaveListingAsWritesKorvusListing) {
    form->LoadProgramFile(programFile("p.kvu", sampleProgram()));
    QStringList filters;
    AnswerNextFileDialog(files.filePath("listing"), &filters);
    QAction* save = GridAction(*form, "Listing speichern unter...");
    save->trigger();
    EXPECT_EQ(contentOf(files.filePath("listing.txt")), korvuList(files.filePath("p.kvu")));
    EXPECT_EQ(filters, QStringList{"Textdateien (*.txt)"});
    EXPECT_TRUE(boxes.empty());

    AnswerNextFileDialog(files.filePath("no/such/folder/listing.txt"));
    save->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Trelvan");
    EXPECT_EQ(boxes[0].text, "Ungültiger Dateiname.");

    // A pipe is refused at once, not waited on for a reader.
    const QString pipe = files.filePath("pipe.txt");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    AnswerNextFileDialog(pipe);
    alarm(60); // a save that waits ends the test program instead of hanging
    save->trigger();
    alarm(0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Dateizugriff verweigert.");
}

TEST_F(ListingFixture, APdfHoldsSourceDateStepsAndListing) {
    const QString source = programFile("circle.kvu", sampleProgram());
    form->LoadProgramFile(source);
    const QString pdf = files.filePath("page.pdf");
    QStringList filters;
    AnswerNextFileDialog(pdf, &filters);
    GridAction(*form, "Als PDF speichern...")->trigger();
    ASSERT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
    EXPECT_EQ(filters, QStringList{"PDF-Dateien (*.pdf)"});
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("Program: " + QDir::toNativeSeparators(source)))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Printed: " + QDate::currentDate().toString("yyyy-MM-dd")));
    EXPECT_TRUE(text.contains("Steps: 8"));
    for (const QByteArray& line : korvuList(source).split('\n'))
        EXPECT_TRUE(text.contains(QString::fromLatin1(line).simplified())) << line.toStdString();

    // Once the program has changed, the file is no longer its source.
    click(form->Button8);
    SavePdf(*form, pdf);
    const QString cleared = pdfText(pdf);
    EXPECT_FALSE(cleared.contains("Program:")) << cleared.toStdString();
    EXPECT_TRUE(cleared.contains("Steps: 100 00: 00 NOP 00"));

    // A pipe under the chosen name and a link that points nowhere are refused at once, as a
    // saved file's would be: nothing waits, nothing is made.
    const QString pipe = files.filePath("pipe.pdf");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString dangling = files.filePath("dangling.pdf");
    ASSERT_TRUE(QFile::link(files.filePath("nowhere/made.pdf"), dangling));
    ASSERT_TRUE(QDir(files.path()).mkdir("nowhere"));
    for (const QString& name : {pipe, dangling}) {
        boxes.clear();
        alarm(60); // a save that waits ends the test program instead of hanging
        SavePdf(*form, name);
        alarm(0);
        ASSERT_EQ(boxes.size(), 1u) << name.toStdString();
        EXPECT_EQ(boxes[0].caption, "Trelvan");
        EXPECT_EQ(boxes[0].text, "Dateizugriff verweigert.");
    }
    EXPECT_FALSE(QFile::exists(files.filePath("nowhere/made.pdf")));
}

// The print dialog prints to printers only: its own print to a file, which opened the chosen
// name before anything was drawn, is not offered.
TEST_F(ListingFixture, ThePrintDialogOffersNoPrintToAFile) {
    bool shown = false, toFile = true;
    QStringList printers;
    TPrintDialog::SetHook([&](QPrintDialog& dialog) {
        shown = true;
        toFile = dialog.testOption(QAbstractPrintDialog::PrintToFile);
        if (auto* list = dialog.findChild<QComboBox*>(QStringLiteral("printers"))) {
            for (int i = 0; i < list->count(); ++i)
                printers << list->itemText(i);
        }
        dialog.reject();
    });
    ctrl(form->StringGrid1, Qt::Key_P);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(toFile);
    EXPECT_FALSE(printers.join(' ').contains("PDF")) << printers.join(" | ").toStdString();
    EXPECT_TRUE(boxes.empty());
}

// Print on a system without a printer: no "cannot print on" with an empty name, but the notice
// that says so and points at the PDF.
TEST_F(ListingFixture, PrintWithoutAPrinterPointsAtThePdf) {
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this system has a printer";
    TPrintDialog::SetHook([](QPrintDialog& dialog) { dialog.accept(); });
    ctrl(form->StringGrid1, Qt::Key_P);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, "Es ist kein Drucker eingerichtet.");
    EXPECT_TRUE(boxes[0].details.contains("\"Als PDF speichern...\""))
        << boxes[0].details.toStdString();
}

// A program file loads through Load's own steps, a listing is assembled as a paste is, several
// files or an unknown kind are not taken.
TEST_F(ListingFixture, DropOfAFile) {
    const QString kvu = programFile("dropped.KVU", sampleProgram());
    const QString listing = programFile("listing.txt", "STO 05\nHALT 00\n");
    const QString bad = programFile("bad.txt", "STO 05\nSTO 5\n");
    const QString comments = programFile("comments.txt", "; nothing but a comment\n\n");
    const QString big = programFile("big.kvu", QByteArray(201, '\x01'));
    const QString other = programFile("notes.pdf", "STO 05\n");
    const QString pipe = files.filePath("pipe.txt");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct Case {
        QStringList paths;
        bool taken;
        QByteArray program; // afterwards
        QString box;
    };
    const QByteArray before("\x01\x02", 2);
    const Case cases[] = {
        {{kvu}, true, sampleProgram(), ""},
        {{listing}, true, QByteArray("\x07\x05\x0e\x00", 4), ""},
        {{bad}, true, before, "Line 2, column 5: bad operand '5' (two hex digits expected)"},
        {{comments}, true, before, "Kein Programm im Text."},
        {{big}, true, before, "Datensatz zu groß"},
        {{kvu, listing}, true, before, "Bitte nur eine Datei ablegen"},
        {{other}, false, before, ""},
        {{pipe}, true, before, "Dateizugriff verweigert."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paths.join(' ').toStdString());
        form->Values.ProgramImage = before;
        boxes.clear();
        alarm(60); // a drop that waits on a pipe ends the test program instead of hanging
        drop(c.paths);
        alarm(0);
        EXPECT_EQ(dragAccepted, c.taken);
        EXPECT_EQ(form->Values.ProgramImage.toHex(), c.program.toHex());
        EXPECT_EQ(boxTexts(), c.box.isEmpty() ? QStringList() : QStringList{c.box});
        // A drop that took a program is one step: undo gives the one before back.
        if (c.program != before) {
            ctrl(form->StringGrid1, Qt::Key_Z);
            EXPECT_EQ(form->Values.ProgramImage.toHex(), before.toHex());
        }
    }
}

// A dropped listing exists as a program nowhere else, like a pasted one: a close asks first.
// A dropped program file is in its file: no question.
TEST_F(ListingFixture, ADroppedListingAsksBeforeTheWindowClosesADroppedFileDoesNot) {
    answerQuestionsWith(QMessageBox::Cancel);
    drop({programFile("listing.txt", "STO 05\nHALT 00\n")});
    ASSERT_EQ(form->Values.ProgramImage, QByteArray("\x07\x05\x0e\x00", 4));
    form->close();
    EXPECT_EQ(boxTexts(), QStringList{"Programm speichern?"});
    EXPECT_TRUE(form->isVisible());

    boxes.clear();
    drop({programFile("p.kvu", sampleProgram())});
    ASSERT_EQ(form->Values.ProgramImage, sampleProgram());
    form->close();
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(" | ").toStdString();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ListingFixture, EachKeyDoesWhatItsButtonDoes) {
    const QString loaded = programFile("k.kvu", sampleProgram());
    QStringList filters;
    AnswerNextFileDialog(loaded, &filters);
    ctrl(form->Button7, Qt::Key_O);
    EXPECT_EQ(form->Values.ProgramImage, sampleProgram());
    EXPECT_EQ(form->Label4->text(), "8");

    AnswerNextFileDialog(files.filePath("saved"), &filters);
    ctrl(form->StringGrid1, Qt::Key_S);
    EXPECT_EQ(contentOf(files.filePath("saved.kvu")), sampleProgram());
    EXPECT_EQ(filters, QStringList(2, "Programmdateien (*.kvu)"));

    // Copy with the focus away from the grid, paste with it on the grid.
    ctrl(form->Button_Settings, Qt::Key_C);
    EXPECT_EQ(clipboard().toLatin1(), korvuList(loaded));
    form->Values.ProgramImage.clear();
    ctrl(form->StringGrid1, Qt::Key_V);
    EXPECT_EQ(form->Values.ProgramImage, sampleProgram());

    // A close request like the close box: the pasted program was never saved, so it asks
    // first; then the settings are written and the window goes.
    answerQuestionsWith(QMessageBox::Discard);
    ctrl(form->Button_Open, Qt::Key_Q);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(QFile::exists(settings.filePath("terminal.ini")));
    EXPECT_EQ(boxTexts(), QStringList{"Programm speichern?"});
}

TEST_F(ListingFixture, TheWindowAndItsBoxesAndDialogsCarryTheApplicationsIcon) {
    const QImage icon = TApplication::Icon().pixmap(48).toImage();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(form->windowIcon().pixmap(48).toImage(), icon);
    QImage boxIcon, dialogIcon;
    SetBoxHook([&](QMessageBox& box) { boxIcon = box.windowIcon().pixmap(48).toImage(); });
    form->Values.ProgramImage = QByteArray(201, '\0');
    ctrl(form->StringGrid1, Qt::Key_C); // too large to list: a notice
    EXPECT_EQ(boxIcon, icon);
    TFileDialog::SetHook([&](QFileDialog& dialog) {
        dialogIcon = dialog.windowIcon().pixmap(48).toImage();
        dialog.reject();
    });
    click(form->Button6);
    EXPECT_EQ(dialogIcon, icon);
}

TEST_F(ListingFixture, ABoxOverAWaitShowsTheOrdinaryPointer) {
    std::optional<Qt::CursorShape> inBox;
    SetBoxHook([&](QMessageBox&) {
        if (const QCursor* c = QGuiApplication::overrideCursor())
            inBox = c->shape();
    });
    form->Values.ProgramImage = QByteArray(201, '\0');
    {
        const BusyCursor waiting;
        ctrl(form->StringGrid1, Qt::Key_C); // too large to list: a notice
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    }
    EXPECT_EQ(inBox, Qt::ArrowCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The real exchange with a simulated calculator: the waits show the busy pointer, and what was
// read copies as korvu lists the same bytes and prints with the calculator's version.
class ListingLinkFixture : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        ASSERT_TRUE(files.isValid());
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    QTemporaryDir files;
};

TEST_F(ListingLinkFixture, CopyOfAReadProgramIsKorvuListOfTheSameBytes) {
    const QString file = files.filePath("same.kvu");
    put(file, sampleProgram());
    const QList<QByteArray> listed = korvuList(file).split('\n');
    sim.setProgram(sampleProgram());

    // The pointer while a command runs, looked at often: a look that comes once a command has
    // ended, or between the two, is none of theirs.
    QList<Qt::CursorShape> pointers;
    QTimer during;
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (!form->LinkCommandRunning())
            return;
        const QCursor* c = QGuiApplication::overrideCursor();
        pointers << (c ? c->shape() : Qt::ArrowCursor);
    });
    during.start(100);
    connectLinked();
    click(form->Button3);
    during.stop();
    // Connect waits 1.5 s and Read 1 s: the pointer was busy all along, and is no more.
    EXPECT_GE(pointers.size(), 3);
    EXPECT_EQ(pointers.count(Qt::BusyCursor), pointers.size());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_EQ(form->Values.ProgramImage, sampleProgram());

    // The listing has the mnemonic column whatever the view shows.
    click(form->Button7);
    ASSERT_EQ(cell(1, 1), "STO");
    ctrl(form->StringGrid1, Qt::Key_C);
    EXPECT_EQ(clipboard().toLatin1(), korvuList(file));
    click(form->Button7);
    selectSteps(form->StringGrid1, 2, 4);
    ctrl(form->StringGrid1, Qt::Key_C);
    EXPECT_EQ(clipboard().toLatin1(), listed[2] + '\n' + listed[3] + '\n' + listed[4] + '\n');
    // Rows below the program hold no step to copy.
    selectSteps(form->StringGrid1, 6, 20);
    ctrl(form->StringGrid1, Qt::Key_C);
    EXPECT_EQ(clipboard().toLatin1(), listed[6] + '\n' + listed[7] + '\n');

    const QString pdf = files.filePath("read.pdf");
    SavePdf(*form, pdf);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("Program: from the calculator, version KORVU 1.0"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromLatin1(listed[7]).simplified()));
    EXPECT_TRUE(boxes.empty());
}
