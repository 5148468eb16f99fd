#include "tests/app/WindowFixture.h"
#include "tests/support/Processes.h"

#include "app/NoticeTexts.h"
#include "program/HexCodec.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

namespace {
const QByteArray AA("\xAA", 1);
const QByteArray FF("\xFF", 1);
} // namespace

// Open, Connect with a reply in two pieces, Read of 4 steps, Connect, Write, Connect, Disconnect:
// the bytes on the wire, the values and the window after each step.
TEST_F(LinkFixture, CompleteExchange) {
    EXPECT_EQ(form->Button_Open->text(), "Close");
    EXPECT_EQ(linkButtons(), portOpenButtons());

    const QByteArray version("KORVU V7");
    sim.setVersion(version);
    sim.setChunking(4, 100);
    connectLinked();
    EXPECT_EQ(form->Values.RxCount, 8);
    EXPECT_EQ(form->Values.RxBuffer, version);
    EXPECT_EQ(form->Label1->text(), QString::fromLatin1(version));
    EXPECT_EQ(form->Label4->text(), "");

    const QByteArray program("\x07\x05\x0e\x00\x80\xff\x00\x0a", 8);
    sim.setProgram(program);
    sim.setChunking(0, 0);
    click(form->Button3);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(linkButtons(), portOpenButtons());
    EXPECT_EQ(form->Label1->text(), "");
    EXPECT_EQ(form->Label4->text(), "4");
    EXPECT_EQ(form->Values.ProgramImage, program);
    EXPECT_EQ(form->Values.HexImage, "07050E0080FF000A");
    EXPECT_EQ(cell(0, 4), "3");
    EXPECT_EQ(cell(1, 3), "80");
    EXPECT_EQ(cell(2, 3), "FF");

    sim.setChunking(0, 0);
    connectLinked();
    QSignalSpy stored(&sim, &KorvuSimulator::programStored);
    click(form->Button4);
    EXPECT_EQ(linkButtons(), portOpenButtons());
    EXPECT_EQ(form->Label1->text(), "");
    EXPECT_EQ(form->Label4->text(), "4"); // the steps written, not half of the version bytes
    ASSERT_TRUE(stored.wait(3000));
    EXPECT_EQ(sim.program(), program);

    connectLinked();
    click(form->Button2);
    EXPECT_EQ(linkButtons(), portOpenButtons());
    EXPECT_EQ(form->Label1->text(), "");
    EXPECT_EQ(form->Label4->text(), "");
    QTest::qWait(50);
    EXPECT_EQ(sim.received(), AA + "R" + AA + "S" + program + AA + FF);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LinkFixture, SilentCalculatorAndAReplyThatComesWhileTheNoticeIsOpen) {
    sim.setSilent(true);
    TForm1::SetLabelText(form->Label4, "12");
    click(form->Button1);
    EXPECT_EQ(boxTexts(), QStringList{"Korvu antwortet nicht!"});
    EXPECT_EQ(boxes[0].caption, "Error");
    // Below it, what to check and where the line's bytes are shown.
    for (const char* hint : {"eingeschaltet", "Kabel", "Baudrate", "Leitungsprotokoll (Strg+L)"})
        EXPECT_TRUE(boxes[0].details.contains(hint)) << hint;
    EXPECT_EQ(boxes[0].icon, QMessageBox::NoIcon);
    EXPECT_EQ(linkButtons(), portOpenButtons());
    EXPECT_EQ(form->Label4->text(), "12");
    EXPECT_EQ(form->Values.RxCount, 0);
    EXPECT_TRUE(form->Values.RxBuffer.isEmpty());

    // The answer arrives only while the notice is open: the link is made when it closes.
    onBox = [this] {
        sim.sendUnsolicited("LATE");
        EXPECT_TRUE(QTest::qWaitFor([this] { return form->Values.RxCount == 4; }, 2000));
    };
    click(form->Button1);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(linkButtons(), linkedButtons());
    EXPECT_EQ(form->Label1->text(), "LATE");
    EXPECT_EQ(form->Label4->text(), "");
}

// A line that talks unasked, with or without a calculator's answer among its lines: Connect
// says so, and the window stays as after no answer.
TEST_F(LinkFixture, ConnectTakesNoLineThatTalksUnaskedForACalculator) {
    sim.setChatter(400);
    TForm1::SetLabelText(form->Label4, "12");
    for (const bool answers : {false, true}) {
        sim.setSilent(!answers);
        boxes.clear();
        click(form->Button1);
        EXPECT_EQ(boxTexts(),
                  QStringList{"Die Leitung sendet ungefragt: kein Korvu (ein GPS, ein Modem?)"});
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0].caption, "Error");
        EXPECT_EQ(linkButtons(), portOpenButtons());
        EXPECT_EQ(form->Label4->text(), "12");
        EXPECT_EQ(form->Label1->text(), "");
    }
}

// A lock of a running program of another name under the device's name: Open opens nothing, its
// box names the holder, and the lock stays.
TEST_F(LinkFixture, OpenHonoursTheLockOfARunningProgram) {
    click(form->Button_Open); // closed
    const OtherProgram holder;
    const QString lock =
        QStringLiteral("/var/lock/LCK..") + sim.deviceName().mid(5).replace('/', '_');
    const QByteArray content = QByteArray::number(holder.pid()).rightJustified(10) + '\n';
    {
        QFile file(lock);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            GTEST_SKIP() << "the lock folder cannot be written here";
    }
    click(form->Button_Open);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to open com port (Error: 16)");
    EXPECT_TRUE(boxes[0].details.startsWith(
        QStringLiteral("%1 is in use by PID %2 (sleep): end it first. Its lock file %3 stays")
            .arg(sim.deviceName())
            .arg(holder.pid())
            .arg(lock)))
        << boxes[0].details.toStdString();
    EXPECT_EQ(form->Button_Open->text(), "Open");
    EXPECT_EQ(contentOf(lock), content);
    QFile::remove(lock);
}

// Read of too many bytes, then 0, 7 and 200 bytes, in an order that needs few Connects. A
// refused reply leaves the program the user had; RxBuffer keeps at most its cap of the reply and
// counts the rest.
TEST_F(LinkFixture, ReadJudgesTheReplyLength) {
    connectLinked();
    form->Button8->click(); // Clear: the grid shows 100 zero steps
    TForm1::SetLabelText(form->Label4, "9");
    struct Refused {
        qsizetype size;
        quint16 rxCount;
        qsizetype kept;
    };
    const Refused refused[] = {
        {201, 201, 201},
        {65536, 0, 65536}, // the 16-bit count wraps to 0: still no "no answer"
        {65537, 1, 65536}, // wraps round to 1; one byte past the cap
        {100000, 34464, 65536},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.size);
        boxes.clear();
        QByteArray reply = allByteValues().repeated(int(r.size / 256 + 1)).left(r.size);
        sim.setProgram(reply);
        click(form->Button3);
        EXPECT_EQ(boxTexts(), QStringList{"Datensatz zu groß"});
        EXPECT_EQ(linkButtons(), linkedButtons());
        EXPECT_EQ(form->Label1->text(), "KORVU 1.0");
        EXPECT_EQ(form->Label4->text(), "9");
        EXPECT_EQ(form->Values.ProgramImage, QByteArray(200, '\0'));
        EXPECT_EQ(form->Values.HexImage, QByteArray(400, '0'));
        EXPECT_EQ(cell(1, 1), "00");
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->Values.RxReceived() == r.size; }, 3000));
        EXPECT_EQ(form->Values.RxCount, r.rxCount);
        EXPECT_EQ(form->Values.RxBuffer, reply.left(r.kept));
        EXPECT_EQ(form->Values.RxOverflow, r.size - r.kept);
    }

    boxes.clear();
    sim.setSilent(true);
    click(form->Button3);
    EXPECT_EQ(boxTexts(), QStringList{"Keine Daten empfangen!"});
    for (const char* hint : {"eingeschaltet", "Kabel", "Baudrate", "Leitungsprotokoll (Strg+L)"})
        EXPECT_TRUE(boxes[0].details.contains(hint)) << hint;
    EXPECT_EQ(linkButtons(), portOpenButtons());
    EXPECT_EQ(form->Label1->text(), "");
    // Nothing received is no program: the one the user had stays, and is shown.
    EXPECT_EQ(form->Label4->text(), "100");
    EXPECT_EQ(cell(0, 100), "99");
    EXPECT_EQ(cell(1, 1), "00");
    EXPECT_EQ(form->Values.ProgramImage, QByteArray(200, '\0'));
    EXPECT_EQ(form->Values.HexImage, QByteArray(400, '0'));

    boxes.clear();
    sim.setSilent(false);
    connectLinked();
    sim.setProgram("\x01\x02\x03\x04\x05\x06\x07");
    click(form->Button3);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(form->Label4->text(), "3");
    EXPECT_EQ(form->Values.ProgramImage.size(), 7);
    EXPECT_EQ(form->Values.HexImage, "01020304050607");
    EXPECT_EQ(cell(1, 3), "05");
    EXPECT_EQ(cell(0, 4), ""); // no row below the program
    EXPECT_EQ(cell(1, 4), "");

    connectLinked();
    sim.setProgram(allByteValues(0, 199));
    click(form->Button3);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(form->Label4->text(), "100");
    EXPECT_EQ(form->Values.ProgramImage, allByteValues(0, 199));
    EXPECT_EQ(cell(0, 100), "99");
    EXPECT_EQ(cell(1, 100), "C6");
    EXPECT_EQ(cell(2, 100), "C7");
}

// At 1200 baud a full program of 200 bytes takes about 1.7 s on the line, longer than the fixed
// wait: Read still takes all of it.
TEST_F(LinkFixture, ReadAtASlowBaudRateTakesTheWholeProgram) {
    form->ComPort->SetBaudRate(br1200);
    connectLinked();
    // The pace of a 1200-baud line: 120 bytes a second, ten bits a byte.
    sim.setChunking(12, 100);
    sim.setProgram(allByteValues(0, 199));
    QElapsedTimer clock;
    clock.start();
    click(form->Button3);
    const qint64 readMs = clock.elapsed();
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(" | ").toStdString();
    EXPECT_EQ(form->Values.ProgramImage, allByteValues(0, 199));
    EXPECT_EQ(form->Label4->text(), "100");
    EXPECT_EQ(cell(2, 100), "C7");
    EXPECT_GE(readMs, LinkCommands::ReadWaitMsAt(1200));
}

TEST_F(LinkFixture, ALateTailIsCountedButNotTakenIntoTheProgram) {
    connectLinked();
    const QByteArray program("\x07\x05\x0e\x00\x01\x02", 6);
    sim.setProgram(program);
    sim.setChunking(4, 1400);
    click(form->Button3);
    EXPECT_EQ(form->Values.ProgramImage, program.left(4));
    EXPECT_EQ(form->Label4->text(), "2");
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->Values.RxCount == 6; }, 3000));
    EXPECT_EQ(form->Values.RxBuffer, program);
    EXPECT_EQ(form->Values.ProgramImage, program.left(4));
    EXPECT_EQ(cell(0, 3), "");
}

TEST_F(LinkFixture, WriteSendsNothingPastTheCommandForAnEmptyOrOversizedProgram) {
    connectLinked();
    form->Values.ProgramImage = QByteArray(201, '\x11'); // what a refused Load leaves
    click(form->Button4);
    EXPECT_EQ(boxTexts(), QStringList{"Datensatz zu groß"});
    EXPECT_EQ(linkButtons(), linkedButtons());

    // The calculator loses its program only when the user says so.
    boxes.clear();
    answerQuestionsWith(QMessageBox::Yes);
    form->Values.ProgramImage.clear();
    click(form->Button4);
    EXPECT_EQ(boxTexts(), QStringList{"Das Programm ist leer. Der Rechner verliert sein Programm. "
                                      "Trotzdem schreiben?"});
    EXPECT_EQ(linkButtons(), portOpenButtons());
    QTest::qWait(300);
    EXPECT_EQ(sim.received(), AA + "S");
}

TEST_F(LinkFixture, AVanishedPortClosesOnceAndSaysSo) {
    connectLinked();
    sim.close();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !boxes.empty(); }, 3000));
    QTest::qWait(300);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Trelvan");
    // The device hung up: the error is the one it gives, not a number left by an earlier call.
    EXPECT_EQ(boxes[0].text, "ReadFile function failed (Error: 5)");
    EXPECT_TRUE(boxes[0].details.startsWith(
        QStringLiteral("The port %1 has gone").arg(form->ComPort->Port())))
        << boxes[0].details.toStdString();
    EXPECT_FALSE(form->ComPort->Connected());
    EXPECT_EQ(form->Button_Open->text(), "Open");
    EXPECT_EQ(linkButtons(), portClosedButtons());
    EXPECT_EQ(form->Label1->text(), "");
}

TEST_F(LinkFixture, ClosingTheWindowDuringAWaitLetsTheCommandFinishAndWritesSettingsOnce) {
    const QString ini = settings.filePath("terminal.ini");
    bool visibleDuringWait = false;
    QTimer::singleShot(0, form.get(), [this] { click(form->Button1); });
    QTimer::singleShot(300, form.get(), [&] {
        form->close();
        visibleDuringWait = form->isVisible(); // still usable while Connect waits
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        EXPECT_TRUE(f.readAll().startsWith("[ComPort]\r\n"));
        f.resize(0);
        f.write("touched by hand");
        f.close();
        form->close(); // a second request writes nothing
    });
    EXPECT_EQ(runUntilTheWindowCloses(10000), 0);
    EXPECT_TRUE(visibleDuringWait);
    EXPECT_EQ(linkButtons(), linkedButtons()); // Connect finished its steps first
    EXPECT_FALSE(form->isVisible());
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "touched by hand");
}

TEST_F(LinkFixture, BytesAreTakenInWhileARealModalBoxIsOpen) {
    SetBoxHook({}); // a real box this time
    quint16 countWhileOpen = 0;
    QTimer::singleShot(50, form.get(), [&] { sim.sendUnsolicited(QByteArray("\x00\x80\xff", 3)); });
    const WhenOpens<QMessageBox> opens([&](QMessageBox& box) {
        (void)QTest::qWaitFor([&] { return form->Values.RxCount == 3; }, 600);
        countWhileOpen = form->Values.RxCount;
        box.accept();
    });
    ShowNoticeBox(Notice::NoAnswer);
    EXPECT_TRUE(opens.opened());
    EXPECT_EQ(countWhileOpen, 3);
    EXPECT_EQ(form->Values.RxBuffer, QByteArray("\x00\x80\xff", 3));
}

// The close box pressed while Connect or Read waits for a silent calculator: the command's notice
// comes up as a real modal box, and a byte that arrives while it is open runs the receive event
// inside it. The window must stay, with the notice, until the user presses OK; then the command
// finishes with that byte and the window closes.
TEST_F(LinkFixture, ACloseDuringAWaitLeavesTheNoticeOpenUntilTheUserClosesIt) {
    SetBoxHook({}); // real boxes
    struct Case {
        const char* name;
        bool linkFirst;
        QPushButton* TForm1::*command;
        QString notice;
        QList<bool> buttonsAfter;
    };
    const Case cases[] = {
        {"Connect", false, &TForm1::Button1, "Korvu antwortet nicht!", linkedButtons()},
        {"Read", true, &TForm1::Button3, "Keine Daten empfangen!", portOpenButtons()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!form) {
            makeForm();
            form->ComPort->SetPort(sim.deviceName());
            click(form->Button_Open);
            ASSERT_TRUE(form->ComPort->Connected());
        }
        sim.setSilent(false);
        if (c.linkFirst)
            connectLinked();
        sim.setSilent(true);

        QString noticeText;
        bool byteTaken = false, windowShownWithNotice = false, noticeStillOpen = false;
        QPointer<QMessageBox> notice;
        const WhenOpens<QMessageBox> opens([&](QMessageBox& box) {
            notice = &box;
            noticeText = box.text();
            sim.sendUnsolicited("X");
            byteTaken = QTest::qWaitFor([&] { return form->Values.RxCount == 1; }, 3000);
            QTest::qWait(200); // room for anything the receive event might set off
            windowShownWithNotice = form->isVisible();
            noticeStillOpen = notice && notice->isVisible();
            if (notice)
                QTest::mouseClick(notice->button(QMessageBox::Ok), Qt::LeftButton);
        });
        QTimer::singleShot(0, form.get(), [&] { click(form.get()->*c.command); });
        QTimer::singleShot(300, form.get(), [&] { form->close(); });
        EXPECT_EQ(runUntilTheWindowCloses(15000), 0);

        EXPECT_EQ(noticeText, c.notice);
        EXPECT_TRUE(byteTaken);
        EXPECT_TRUE(windowShownWithNotice);
        EXPECT_TRUE(noticeStillOpen);
        EXPECT_TRUE(notice.isNull()); // closed by OK, not by the window going away
        EXPECT_FALSE(form->isVisible());
        // The command made its steps after the notice, with the byte that came meanwhile.
        EXPECT_EQ(linkButtons(), c.buttonsAfter);
        EXPECT_EQ(form->Values.RxBuffer, "X");
        form.reset();
    }
}

// One close request runs FormClose once, also when it is carried out only after a wait; every
// further request runs it again. A settings file that cannot be written makes each run visible.
TEST_F(LinkFixture, EachCloseRequestDuringAWaitRunsTheCloseHandlerOnce) {
    const QString ini = settings.filePath("terminal.ini");
    for (int requests : {1, 2}) {
        SCOPED_TRACE(requests);
        if (!form) {
            ASSERT_TRUE(QDir(ini).removeRecursively());
            makeForm();
            form->ComPort->SetPort(sim.deviceName());
            click(form->Button_Open);
            ASSERT_TRUE(form->ComPort->Connected());
        }
        ASSERT_TRUE(QDir().mkpath(ini + "/keep")); // a folder in the file's place
        boxes.clear();
        QTimer::singleShot(0, form.get(), [this] { click(form->Button1); });
        for (int r = 0; r < requests; ++r)
            QTimer::singleShot(300 + 300 * r, form.get(), [this] { form->close(); });
        EXPECT_EQ(runUntilTheWindowCloses(10000), 0);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(linkButtons(), linkedButtons());
        ASSERT_EQ(boxes.size(), size_t(requests)) << boxTexts().join(" | ").toStdString();
        for (const Box& b : boxes)
            EXPECT_TRUE(b.text.startsWith("Datei \"")) << b.text.toStdString();
        form.reset();
    }
}
