#include "tests/app/WindowFixture.h"
#include "tests/support/Processes.h"
#include "tests/support/TestFiles.h"

#include "app/NoticeTexts.h"
#include "program/ClearedProgram.h"

#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

const QByteArray AA("\xAA", 1);
const QByteArray Program("\x07\x05\x0e\x00\x80\xff", 6);

struct LineKind {
    const char* name;
    std::function<void(KorvuSimulator&)> make;
    // korvu read: its exit status, and after "korvu: PORT: " what it says on stderr.
    int korvuExit;
    QString korvuSays;
    QByteArray korvuSent;
    // The window: Connect, and Read where the link is made.
    QList<Notice> windowNotices;
    QByteArray windowSent;
};

} // namespace

// One table of the lines a calculator's port may lead to, and what korvu read and the window's
// Connect and Read make of each, against simulators on pseudo-terminals: the window refuses
// what korvu refuses, in its own words, reads nothing from such a line and writes nothing to
// it, and keeps the program it had. korvu runs all its reads at once while the window goes
// through the kinds one after another.
TEST_F(WindowFixture, TheWindowAndKorvuJudgeEachKindOfLineAlike) {
    const QString echo = QStringLiteral(
        "the line echoes what is sent: no calculator (a loopback cable or an echoing adapter?)");
    const QString unasked =
        QStringLiteral("the line sends without being asked: no calculator (a GPS, a modem?)");
    const LineKind kinds[] = {
        {"calculator",
         [](KorvuSimulator& s) { s.setProgram(Program); },
         0,
         {},
         AA + "R",
         {},
         AA + "R"},
        {"loopback",
         [](KorvuSimulator& s) {
             s.setEcho(true);
             s.setSilent(true);
         },
         5,
         echo,
         AA,
         {Notice::Echo},
         AA},
        {"echoing adapter",
         [](KorvuSimulator& s) {
             s.setEcho(true);
             s.setProgram(Program);
         },
         5,
         echo,
         AA,
         {Notice::Echo},
         AA},
        {"wrong rate",
         [](KorvuSimulator& s) {
             s.setVersion(QByteArray("\xF8\x80\x00\xFE\x9C", 5));
             s.setProgram(Program);
         },
         5,
         "not a calculator's answer (is the baud rate right?)",
         AA,
         {Notice::NotText},
         AA},
        {"talker",
         [](KorvuSimulator& s) {
             s.setSilent(true);
             s.setChatter(400);
         },
         5,
         unasked,
         AA,
         {Notice::Chatter},
         AA},
        // Its second line comes after Connect's wait, before Read's "R" would: the short listen
        // between them catches it.
        {"talker after the Connect wait",
         [](KorvuSimulator& s) {
             s.setChunking(5, 1600);
             s.setProgram(Program);
         },
         5,
         unasked,
         AA,
         {Notice::Chatter},
         AA},
        // The program begins 1150 ms after "R", past Read's wait.
        {"late reply",
         [](KorvuSimulator& s) {
             s.setReplyDelay(1150);
             s.setProgram(Program);
         },
         5,
         "the calculator sent no program",
         AA + "R",
         {Notice::NoData, Notice::LateReply},
         AA + "R"},
    };
    const size_t count = std::size(kinds);

    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    std::vector<std::unique_ptr<KorvuSimulator>> forKorvu, forWindow;
    std::vector<std::unique_ptr<QProcess>> reads;
    for (size_t i = 0; i < count; ++i) {
        for (auto* sims : {&forKorvu, &forWindow}) {
            auto& sim = sims->emplace_back(std::make_unique<KorvuSimulator>());
            kinds[i].make(*sim);
            ASSERT_TRUE(sim->openPty());
        }
        auto& read = reads.emplace_back(std::make_unique<QProcess>());
        read->setChildProcessModifier(defaultStopSignals);
        read->start(QStringLiteral(KORVU_EXECUTABLE), {"read", "--port", forKorvu[i]->deviceName(),
                                                       "-o", files.filePath(QString::number(i))});
    }

    form->Button8->click(); // Clear: the user's program, 100 steps
    for (size_t i = 0; i < count; ++i) {
        const LineKind& kind = kinds[i];
        SCOPED_TRACE(kind.name);
        KorvuSimulator& sim = *forWindow[i];
        if (form->ComPort->Connected())
            click(form->Button_Open);
        form->ComPort->SetPort(sim.deviceName());
        click(form->Button_Open);
        ASSERT_TRUE(form->ComPort->Connected());
        boxes.clear();
        // A person reads "Keine Daten empfangen!" for a while: the late reply begins meanwhile.
        onBox = [&] {
            if (boxes.back().text == NoticeText(Notice::NoData))
                (void)QTest::qWaitFor([&] { return form->Values.RxReceived() > 0; }, 2000);
        };
        click(form->Button1);
        if (linkButtons() == linkedButtons())
            click(form->Button3);
        onBox = {};

        QStringList texts;
        for (const Notice notice : kind.windowNotices)
            texts << NoticeText(notice);
        EXPECT_EQ(boxTexts(), texts);
        for (const Box& box : boxes)
            EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(sim.received().toHex(' '), kind.windowSent.toHex(' '));
        const bool takes = kind.windowNotices.isEmpty();
        EXPECT_EQ(form->Values.ProgramImage.toHex(' '),
                  (takes ? Program : ClearedProgram()).toHex(' '));
        // The grid shows the program in memory; "PC:" counts it where Read ended the link, and
        // keeps what the port's open left where Connect made none.
        EXPECT_EQ(cell(1, takes ? 1 : 100), takes ? "07" : "00");
        if (takes || kind.windowNotices.contains(Notice::LateReply)) {
            EXPECT_EQ(form->Label4->text(), takes ? "3" : "100");
        }
        EXPECT_EQ(form->Label1->text(), "");
        EXPECT_EQ(linkButtons(), portOpenButtons());
        if (takes)
            form->Button8->click();
    }

    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(reads.begin(), reads.end(), [](const auto& read) {
                return read->state() == QProcess::NotRunning;
            });
        },
        20000));
    for (size_t i = 0; i < count; ++i) {
        const LineKind& kind = kinds[i];
        SCOPED_TRACE(kind.name);
        QProcess& read = *reads[i];
        const QString err = QString::fromUtf8(read.readAllStandardError());
        EXPECT_EQ(read.exitCode(), kind.korvuExit) << err.toStdString();
        EXPECT_EQ(forKorvu[i]->received().toHex(' '), kind.korvuSent.toHex(' '));
        if (kind.korvuExit == 0) {
            EXPECT_EQ(contentOf(files.filePath(QString::number(i))), Program);
            continue;
        }
        EXPECT_TRUE(err.startsWith("korvu: " + forKorvu[i]->deviceName() + ": " + kind.korvuSays))
            << err.toStdString();
        EXPECT_FALSE(QFile::exists(files.filePath(QString::number(i))));
    }
}
