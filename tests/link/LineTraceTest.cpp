#include "link/LineTrace.h"
#include "link/LineJournal.h"

#include "link/TComPort.h"
#include "sim/KorvuSimulator.h"

#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QByteArray bytesUpTo(int count) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(char(i * 7 % 256));
    return bytes;
}

// The parts of a trace line, "   120 ms  PORT  out  AA 52  .R".
struct TraceLine {
    qint64 ms = -1;
    QString port, direction;
    QByteArray bytes;
    QString text;
};

TraceLine parse(const QString& line) {
    static const QRegularExpression form(QStringLiteral(
        "^ *(\\d+) ms  (\\S+)  (out|in )  ((?:[0-9A-F]{2} )*[0-9A-F]{2}) *  (.{1,16})$"));
    const QRegularExpressionMatch m = form.match(line);
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toLongLong(), m.captured(2), m.captured(3).trimmed(),
            QByteArray::fromHex(m.captured(4).toLatin1()), m.captured(5)};
}

} // namespace

TEST(LineTrace, ShowsEachBurstInLinesOfSixteenBytes) {
    struct Case {
        qint64 ms;
        bool sent;
        QByteArray bytes;
        QStringList lines;
    };
    const Case cases[] = {
        {1503,
         false,
         "KORVU 1.0",
         {"  1503 ms  /dev/ttyUSB0  in   4B 4F 52 56 55 20 31 2E 30  KORVU 1.0"}},
        {0, true, "\xAA", {"     0 ms  /dev/ttyUSB0  out  AA  ."}},
        // Where a burst takes more than one line, the text column lines up.
        {1234567,
         false,
         QByteArray("0123456789abcdef\x00\x7F~ ", 20),
         {"1234567 ms  /dev/ttyUSB0  in   30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66  "
          "0123456789abcdef",
          "1234567 ms  /dev/ttyUSB0  in   00 7F 7E 20                                      "
          "..~ "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(TraceLines(c.ms, "/dev/ttyUSB0", c.sent, c.bytes), c.lines);
        EXPECT_EQ(TraceLineCount(c.bytes.size()), c.lines.size());
    }
}

// The end of a burst made on its own is the end of the whole burst's lines.
TEST(LineTrace, TheLinesFromOneOnAreTheWholeBurstsLast) {
    for (const int size : {1, 16, 17, 32, 33, 100}) {
        const QByteArray bytes = bytesUpTo(size);
        const QStringList whole = TraceLines(7, "COM1", true, bytes);
        for (qsizetype from = 0; from <= whole.size(); ++from) {
            SCOPED_TRACE(std::to_string(size) + " from " + std::to_string(from));
            EXPECT_EQ(TraceLines(7, "COM1", true, bytes, from), whole.mid(from));
        }
    }
}

// A journal on a port to the simulated calculator, the bytes taken as the window takes them.
class LineJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(sim.openPty(&error)) << error.toStdString();
        port.SetPort(sim.deviceName());
        port.SetDiscardNull(false);
        QObject::connect(&port, &TComPort::RxChar,
                         [this](int count) { received += port.ReadStr(count); });
        port.Open();
    }

    bool receive(qsizetype total) {
        return QTest::qWaitFor([&] { return received.size() >= total; }, 10000);
    }

    KorvuSimulator sim;
    TComPort port;
    LineJournal journal{port};
    QByteArray received;
};

// Far more than fits: the journal keeps the newest lines, whole and in order, up to its capacity,
// and makes no more lines than it shows.
TEST_F(LineJournalTest, KeepsTheNewestLinesUpToItsCapacity) {
    port.WriteStr("x"); // no command: the calculator does not answer
    QByteArray flood;
    for (int i = 0; i < 5; ++i) {
        const QByteArray part = bytesUpTo(40000 + i);
        sim.sendUnsolicited(part);
        flood += part;
        ASSERT_TRUE(receive(flood.size()));
    }
    EXPECT_EQ(received, flood);

    const qint64 formattedBefore = journal.FormattedLines();
    const QString text = journal.Text();
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_LE(text.size(), LineJournal::Capacity);
    // No more than a line's room is left over.
    EXPECT_GT(text.size(), LineJournal::Capacity - 100);
    EXPECT_TRUE(text.endsWith(u'\n'));
    EXPECT_LE(journal.FormattedLines() - formattedBefore, lines.size() + 2);

    QByteArray shown;
    qint64 lastMs = 0;
    for (const QString& line : lines) {
        const TraceLine parsed = parse(line);
        ASSERT_FALSE(parsed.bytes.isEmpty()) << line.toStdString();
        EXPECT_EQ(parsed.port, sim.deviceName());
        EXPECT_EQ(parsed.direction, "in"); // the byte sent was the oldest
        EXPECT_GE(parsed.ms, lastMs);
        lastMs = parsed.ms;
        shown += parsed.bytes;
    }
    EXPECT_EQ(shown.toHex(), flood.right(shown.size()).toHex());

    bool whole = true;
    EXPECT_EQ(journal.LinesSince(0, &whole), lines);
    EXPECT_FALSE(whole);
}

// What came since a mark, and a new open that starts the journal and its clock again.
TEST_F(LineJournalTest, FollowsTheLineFromAMarkAndStartsAgainAtTheNextOpen) {
    port.WriteStr("\xAA");
    ASSERT_TRUE(receive(9)); // the calculator's version
    const LineJournal::Mark mark = journal.End();
    port.WriteStr("R");
    bool whole = false;
    const QStringList since = journal.LinesSince(mark, &whole);
    EXPECT_TRUE(whole);
    ASSERT_EQ(since.size(), 1);
    EXPECT_EQ(parse(since[0]).bytes, "R");
    EXPECT_EQ(parse(since[0]).direction, "out");

    const QStringList all = journal.LinesSince(0, &whole);
    EXPECT_TRUE(whole);
    QStringList seen;
    for (const QString& line : all)
        seen << parse(line).direction + " " + parse(line).text;
    EXPECT_EQ(seen, (QStringList{"out .", "in KORVU 1.0", "out R"}));

    QTest::qWait(1100);
    port.Close();
    port.Open();
    EXPECT_TRUE(journal.Text().isEmpty());
    port.WriteStr("\xFF");
    const TraceLine after = parse(journal.Text().trimmed());
    EXPECT_EQ(after.bytes, "\xFF");
    EXPECT_LT(after.ms, 1000); // counted from the new open
}
