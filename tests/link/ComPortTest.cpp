#include "KorvuSimulator.h"
#include "TComPort.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QByteArray allBytes()
{
    QByteArray bytes;
    for (int b = 0; b <= 255; ++b)
        bytes.append(char(b));
    return bytes;
}

// A port on the simulated calculator's pseudo-terminal; every receive event is collected the
// way the window's handler does it.
class ComPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(sim.openPty(&error)) << error.toStdString();
        port.SetPort(sim.deviceName());
        port.SetBaudRate(br9600);
        port.SetDiscardNull(false);
        QObject::connect(&port, &TComPort::RxChar, [this](int count) {
            EXPECT_FALSE(writing) << "receive event during a blocking write";
            counts << count;
            received += port.ReadStr(count);
        });
    }

    bool receive(qsizetype total)
    {
        return QTest::qWaitFor([&] { return received.size() >= total; }, 3000);
    }

    KorvuSimulator sim;
    TComPort port;
    QByteArray received;
    QList<int> counts;
    bool writing = false;
};

} // namespace

TEST_F(ComPortTest, EveryByteValueCrossesBothWaysUnchanged)
{
    QSignalSpy opened(&port, &TComPort::AfterOpen);
    port.Open();
    EXPECT_TRUE(port.Connected());
    EXPECT_EQ(opened.count(), 1);

    sim.sendUnsolicited(allBytes());
    ASSERT_TRUE(receive(256));
    EXPECT_EQ(received, allBytes());
    int total = 0;
    for (int c : counts)
        total += c;
    EXPECT_EQ(total, 256); // each event's count is exactly what it delivered

    // After "S" the calculator takes every byte as program data.
    QSignalSpy stored(&sim, &KorvuSimulator::programStored);
    EXPECT_EQ(port.WriteStr("S"), 1);
    EXPECT_EQ(port.WriteStr(allBytes()), 256);
    ASSERT_TRUE(stored.wait(4000));
    EXPECT_EQ(sim.program(), allBytes());
    EXPECT_EQ(sim.received(), "S" + allBytes());
    EXPECT_EQ(port.WriteStr(QByteArray()), 0); // nothing sent, nothing waited for
}

TEST_F(ComPortTest, DiscardNullDropsZeroBytesOnlyWhenAskedTo)
{
    port.SetDiscardNull(true);
    port.Open();
    sim.sendUnsolicited(QByteArray("\0A\0\0B\0", 6));
    ASSERT_TRUE(receive(2));
    QTest::qWait(100);
    EXPECT_EQ(received, "AB");
}

TEST_F(ComPortTest, NoReceiveEventRunsInsideABlockingWrite)
{
    port.Open();
    sim.sendUnsolicited("xyz"); // arrives while the write below blocks
    writing = true;
    port.WriteStr(QByteArray(2000, '\x01'));
    writing = false;
    ASSERT_TRUE(receive(3));
    EXPECT_EQ(received, "xyz");
}

TEST_F(ComPortTest, CloseDiscardsWhatWaitsAndOpenStartsClean)
{
    QSignalSpy closed(&port, &TComPort::AfterClose);
    port.Open();
    QObject::disconnect(&port, &TComPort::RxChar, nullptr, nullptr);
    QSignalSpy events(&port, &TComPort::RxChar);
    sim.sendUnsolicited("pending");
    ASSERT_TRUE(events.wait(2000));
    EXPECT_EQ(port.InputCount(), 7);
    port.Close();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(port.Connected());
    EXPECT_EQ(port.InputCount(), 0);
    port.Close(); // closing a closed port does nothing
    EXPECT_EQ(closed.count(), 1);
    const int eventsBefore = int(events.count());
    sim.sendUnsolicited("after close");
    QTest::qWait(200);
    EXPECT_EQ(events.count(), eventsBefore);
}

TEST(ComPortFailures, ReportTheStepAndTheSystemsErrorNumber)
{
    TComPort port;
    QSignalSpy opened(&port, &TComPort::AfterOpen);
    port.SetPort("/dev/korvu-no-such-port");
    try {
        port.Open();
        ADD_FAILURE() << "opened a port that does not exist";
    } catch (const EComPort& e) {
        EXPECT_EQ(e.Message(), "Unable to open com port (Error: 2)");
    }
    EXPECT_FALSE(port.Connected());
    EXPECT_EQ(opened.count(), 0);

    for (const auto& attempt : {std::function<void()>([&] { port.WriteStr("R"); }),
                                std::function<void()>([&] { port.ReadStr(1); })}) {
        try {
            attempt();
            ADD_FAILURE() << "used a closed port";
        } catch (const EComPort& e) {
            EXPECT_EQ(e.Message(), "Port Not Open");
        }
    }
}
