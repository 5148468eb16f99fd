#include "tests/app/FileDialogAnswer.h"
#include "tests/app/WindowFixture.h"

#include "app/LineJournalWindow.h"
#include "link/LineJournal.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <sys/stat.h>

namespace {

// The window's journal of the line, and its own window once opened.
class JournalFixture : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        journal = form->findChild<LineJournal*>();
        ASSERT_NE(journal, nullptr);
    }

    // Ctrl+L in the main window, as a person opens it.
    LineJournalWindow* openJournal() {
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form->StringGrid1, Qt::Key_L, Qt::ControlModifier);
        auto* window = form->findChild<LineJournalWindow*>();
        EXPECT_TRUE(window && window->isVisible());
        return window;
    }

    // The view's lines without their time: "PORT out AA  .".
    static QStringList untimed(const QString& text) {
        static const QRegularExpression time(QStringLiteral("^ *\\d+ ms  "));
        QStringList lines;
        for (QString line : text.split(u'\n', Qt::SkipEmptyParts))
            lines << line.remove(time);
        return lines;
    }

    QString line(const char* direction, const char* hexAndText) const {
        return sim.deviceName() + "  " + direction + "  " + hexAndText;
    }

    LineJournal* journal = nullptr;
};

} // namespace

TEST_F(JournalFixture, TheGridsMenuAndCtrlLOpenTheJournalBesideTheWindow) {
    QAction* action = nullptr;
    for (QAction* a : form->StringGrid1->actions()) {
        if (a->text() == "Leitungsprotokoll...")
            action = a;
    }
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcut(), QKeySequence("Ctrl+L"));
    action->trigger();
    auto* window = form->findChild<LineJournalWindow*>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->windowModality(), Qt::NonModal);
    EXPECT_EQ(window->windowTitle(), "Leitungsprotokoll");
    EXPECT_EQ(window->CopyButton->text(), "Kopieren");
    EXPECT_EQ(window->SaveButton->text(), "Speichern unter...");
    EXPECT_EQ(window->ClearButton->text(), "Leeren");
    // The main window still takes clicks: Connect runs with the journal open.
    window->close();
    EXPECT_EQ(openJournal(), window);
    click(form->Button1);
    EXPECT_EQ(linkButtons(), linkedButtons());
}

// Connect and Read with the journal closed: the bytes are kept, but no line is made until the
// journal is opened; then it shows them, and what follows while it is open, both ways.
TEST_F(JournalFixture, ShowsTheBytesOfConnectAndReadAndFormatsNothingWhileClosed) {
    sim.setProgram("\x01\x02\x41\x7F");
    connectLinked();
    click(form->Button3);
    ASSERT_EQ(form->Label4->text(), "2");
    EXPECT_EQ(journal->FormattedLines(), 0);

    LineJournalWindow* window = openJournal();
    ASSERT_NE(window, nullptr);
    const QStringList expected{
        line("out", "AA  ."),
        line("in ", "4B 4F 52 56 55 20 31 2E 30  KORVU 1.0"),
        line("out", "52  R"),
        line("in ", "01 02 41 7F  ..A."),
        // The window's own confirmation, among the line's bytes.
        QStringLiteral("-- Gelesen: 2 Schritte"),
    };
    EXPECT_EQ(untimed(window->Lines->toPlainText()), expected);
    EXPECT_GT(journal->FormattedLines(), 0);

    // Milliseconds since the port was opened, in order: the version came after the Connect byte,
    // the Read's byte after the version.
    QList<qint64> times;
    for (const QString& l : window->Lines->toPlainText().split(u'\n'))
        times << l.section(u' ', 0, 0, QString::SectionSkipEmpty).toLongLong();
    ASSERT_EQ(times.size(), 5);
    EXPECT_LE(times[0], times[1]);
    EXPECT_GE(times[2], times[1] + 1000); // Connect waited its 1500 ms in between

    // Open, it follows the line.
    click(form->Button1);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return untimed(window->Lines->toPlainText()).size() == 7; }, 2000));
    EXPECT_EQ(
        untimed(window->Lines->toPlainText()).mid(5),
        (QStringList{line("out", "AA  ."), line("in ", "4B 4F 52 56 55 20 31 2E 30  KORVU 1.0")}));

    // Closed again: another Disconnect makes no line.
    window->close();
    QTest::qWait(300);
    const qint64 made = journal->FormattedLines();
    click(form->Button2);
    QTest::qWait(500);
    EXPECT_EQ(journal->FormattedLines(), made);
    openJournal();
    EXPECT_EQ(untimed(window->Lines->toPlainText()).last(), line("out", "FF  ."));
}

// The view follows a line that sends more than the journal keeps, in small and large pieces,
// and holds what the journal holds: its newest 64 KiB of lines.
TEST_F(JournalFixture, TheViewKeepsTheJournalsNewestLines) {
    LineJournalWindow* window = openJournal();
    ASSERT_NE(window, nullptr);
    QByteArray sent;
    const auto send = [&](const QByteArray& bytes) {
        sim.sendUnsolicited(bytes);
        sent += bytes;
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return form->Values.RxReceived() >= sent.size(); }, 5000));
        // Past the view's pause, so that each piece is shown on its own.
        QTest::qWait(300);
    };
    for (int i = 0; i < 12; ++i)
        send(QByteArray(1500, char('a' + i)));
    EXPECT_EQ(window->Lines->toPlainText() + u'\n', journal->Text());
    EXPECT_LE(window->Lines->document()->characterCount(), LineJournal::Capacity);
    EXPECT_GT(window->Lines->document()->characterCount(), LineJournal::Capacity - 100);
    // The reader at the newest line stays there.
    QScrollBar* scroll = window->Lines->verticalScrollBar();
    EXPECT_EQ(scroll->value(), scroll->maximum());

    send(QByteArray(100000, 'z'));
    EXPECT_EQ(window->Lines->toPlainText() + u'\n', journal->Text());
    EXPECT_TRUE(window->Lines->toPlainText().endsWith("zzzz"));
}

TEST_F(JournalFixture, CopySaveAndClear) {
    connectLinked();
    LineJournalWindow* window = openJournal();
    ASSERT_NE(window, nullptr);
    const QString text = journal->Text();
    ASSERT_EQ(untimed(text).size(), 2);

    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(window->CopyButton, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);

    QTemporaryDir files;
    QStringList filters;
    AnswerNextFileDialog(files.filePath("line"), &filters);
    QTest::mouseClick(window->SaveButton, Qt::LeftButton);
    EXPECT_EQ(filters, QStringList{"Textdateien (*.txt)"});
    EXPECT_EQ(contentOf(files.filePath("line.txt")), text.toUtf8());

    // A pipe is no plain file: refused with the file error, and the window does not wait for
    // a reader.
    const QString pipe = files.filePath("pipe.txt");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    AnswerNextFileDialog(pipe);
    QTest::mouseClick(window->SaveButton, Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Trelvan");
    EXPECT_EQ(boxes[0].text, "Dateizugriff verweigert.");

    QTest::mouseClick(window->ClearButton, Qt::LeftButton);
    EXPECT_TRUE(window->Lines->toPlainText().isEmpty());
    EXPECT_TRUE(journal->Text().isEmpty());
    click(form->Button2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->Lines->toPlainText().isEmpty(); }, 2000));
    EXPECT_EQ(untimed(window->Lines->toPlainText()), QStringList{line("out", "FF  .")});
}

// The journal opens beside the main window, never over its controls, and where it was last in
// the next run: its place is kept in korvu-commander.conf.
TEST_F(JournalFixture, OpensBesideTheWindowAndKeepsItsPlace) {
    const QRect free = form->screen()->availableGeometry();
    for (const QPoint at :
         {free.topLeft(), QPoint(free.right() - form->frameGeometry().width(), free.top())}) {
        SCOPED_TRACE(at.x());
        // A window that goes keeps its journal's place: gone with it, the journal is new.
        const QString conf = form->UserSettingsFile();
        form.reset();
        QFile::remove(conf);
        makeForm();
        journal = form->findChild<LineJournal*>();
        form->move(at);
        LineJournalWindow* window = openJournal();
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->frameGeometry().intersects(form->frameGeometry()))
            << "journal " << window->frameGeometry().x() << "," << window->frameGeometry().y()
            << " " << window->frameGeometry().width() << "x" << window->frameGeometry().height();
        EXPECT_TRUE(free.contains(window->frameGeometry()));
    }

    // Moved and closed; the next window opens its journal there.
    LineJournalWindow* window = form->findChild<LineJournalWindow*>();
    window->setGeometry(QRect(free.left() + 40, free.top() + 30, 400, 250));
    const QRect moved = window->geometry();
    window->close();
    EXPECT_TRUE(QFile(form->UserSettingsFile()).exists());
    makeForm();
    journal = form->findChild<LineJournal*>();
    window = openJournal();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->geometry(), moved);
}
