#include "link/PortDiagnosis.h"
#include "link/TComPort.h"
#include "sim/KorvuSimulator.h"
#include "tests/support/TestValues.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <termios.h>

namespace {

// A port on the simulated calculator's pseudo-terminal; every receive event is collected the
// way the window's handler does it.
class ComPortTest : public ::testing::Test {
protected:
    void SetUp() override {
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

    bool receive(qsizetype total) {
        return QTest::qWaitFor([&] { return received.size() >= total; }, 3000);
    }

    // The line settings as the calculator's end of the pseudo-terminal sees them.
    termios line() const {
        termios tio{};
        EXPECT_EQ(tcgetattr(sim.ptySlaveDescriptor(), &tio), 0);
        return tio;
    }

    speed_t lineSpeed() const {
        const termios tio = line();
        return cfgetospeed(&tio);
    }

    // A byte each way still crosses the open port.
    void expectTheLineWorks() {
        received.clear();
        sim.clearReceived();
        sim.sendUnsolicited("!");
        EXPECT_TRUE(receive(1));
        EXPECT_EQ(received, "!");
        port.WriteStr(QByteArray(1, char(0xFF)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return sim.received().size() == 1; }, 2000));
    }

    KorvuSimulator sim;
    TComPort port;
    QByteArray received;
    QList<int> counts;
    bool writing = false;
};

} // namespace

TEST_F(ComPortTest, EveryByteValueCrossesBothWaysUnchanged) {
    QSignalSpy opened(&port, &TComPort::AfterOpen);
    port.Open();
    EXPECT_TRUE(port.Connected());
    EXPECT_EQ(opened.count(), 1);

    sim.sendUnsolicited(allByteValues());
    ASSERT_TRUE(receive(256));
    EXPECT_EQ(received, allByteValues());
    int total = 0;
    for (int c : counts)
        total += c;
    EXPECT_EQ(total, 256); // each event's count is exactly what it delivered

    // After "S" the calculator takes every byte as program data.
    QSignalSpy stored(&sim, &KorvuSimulator::programStored);
    EXPECT_EQ(port.WriteStr("S"), 1);
    EXPECT_EQ(port.WriteStr(allByteValues()), 256);
    ASSERT_TRUE(stored.wait(4000));
    EXPECT_EQ(sim.program(), allByteValues());
    EXPECT_EQ(sim.received(), "S" + allByteValues());
    EXPECT_EQ(port.WriteStr(QByteArray()), 0); // nothing sent, nothing waited for
}

TEST_F(ComPortTest, DiscardNullDropsZeroBytesOnlyWhenAskedTo) {
    port.SetDiscardNull(true);
    port.Open();
    sim.sendUnsolicited(QByteArray("\0A\0\0B\0", 6));
    ASSERT_TRUE(receive(2));
    QTest::qWait(100);
    EXPECT_EQ(received, "AB");
}

TEST_F(ComPortTest, NoReceiveEventRunsInsideABlockingWrite) {
    port.Open();
    sim.sendUnsolicited("xyz"); // arrives while the write below blocks
    writing = true;
    port.WriteStr(QByteArray(2000, '\x01'));
    writing = false;
    ASSERT_TRUE(receive(3));
    EXPECT_EQ(received, "xyz");
}

TEST_F(ComPortTest, CloseDiscardsWhatWaitsAndOpenStartsClean) {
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

TEST(ComPortFailures, ReportTheStepAndTheSystemsErrorNumber) {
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

// What the peer sees of each flow-control mode, set before the open and on the open port. Software
// flow is XON/XOFF in both directions and nothing more: any other received byte must not restart
// output that XOFF stopped.
TEST_F(ComPortTest, FlowControlModesAsTheLineShowsThem) {
    struct Case {
        TFlowControl mode;
        bool rtsCts, xon, xoff;
    };
    const Case cases[] = {
        {fcSoftware, false, true, true},
        {fcHardware, true, false, false},
        {fcNone, false, false, false},
        {fcSoftware, false, true, true},
    };
    for (bool openFirst : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(
                (FlowControlToStr(c.mode) + (openFirst ? ", open port" : "")).toStdString());
            if (openFirst) {
                port.Open();
                TComPort::Settings settings = port.CurrentSettings();
                settings.FlowControl.SetFlowControl(c.mode);
                port.ApplySettings(settings);
            } else {
                port.SetFlowControl(c.mode);
                port.Open();
            }
            const termios tio = line();
            EXPECT_EQ(bool(tio.c_cflag & CRTSCTS), c.rtsCts);
            EXPECT_EQ(bool(tio.c_iflag & IXON), c.xon);
            EXPECT_EQ(bool(tio.c_iflag & IXOFF), c.xoff);
            EXPECT_FALSE(tio.c_iflag & IXANY);
            if (!openFirst)
                port.Close();
        }
        port.Close();
    }
}

// A pseudo-terminal has no modem-control lines and forces eight data bits without parity. New
// settings on the open port take effect at once and keep the line open; a setting the driver
// refuses is reported once, by the call, and the line stays usable.
TEST_F(ComPortTest, NewSettingsOnAnOpenPseudoTerminalKeepTheLine) {
    QStringList warnings;
    static QStringList* collected = nullptr;
    collected = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { *collected << text; });
    struct Restore {
        QtMessageHandler handler;
        ~Restore() { qInstallMessageHandler(handler); }
    } restore{previous};

    QSignalSpy failed(&port, &TComPort::LineFailed);
    QSignalSpy closed(&port, &TComPort::AfterClose);
    port.Open();
    const auto change = [this](auto edit) {
        TComPort::Settings settings = port.CurrentSettings();
        edit(settings);
        port.ApplySettings(settings);
    };
    struct Case {
        const char* name;
        std::function<void(TComPort::Settings&)> edit;
        speed_t speed;
    };
    const Case cases[] = {
        {"nothing changed", [](TComPort::Settings&) {}, B9600},
        {"1200 baud", [](TComPort::Settings& s) { s.BaudRate = br1200; }, B1200},
        {"software flow", [](TComPort::Settings& s) { s.FlowControl.SetFlowControl(fcSoftware); },
         B1200},
        {"hardware flow", [](TComPort::Settings& s) { s.FlowControl.SetFlowControl(fcHardware); },
         B1200},
        {"two stop bits, 115200 baud",
         [](TComPort::Settings& s) {
             s.StopBits = sbTwoStopBits;
             s.BaudRate = br115200;
             s.FlowControl.SetFlowControl(fcNone);
         },
         B115200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NO_THROW(change(c.edit));
        EXPECT_TRUE(port.Connected());
        EXPECT_EQ(lineSpeed(), c.speed);
        expectTheLineWorks();
    }

    // Even parity is refused by the pseudo-terminal, one and a half stop bits by every Unix
    // line: one error, from the call itself; the other settings are applied all the same.
    const Case refused[] = {
        {"even parity",
         [](TComPort::Settings& s) {
             s.Parity = prEven;
             s.BaudRate = br2400;
         },
         B2400},
        {"one and a half stop bits",
         [](TComPort::Settings& s) {
             s.Parity = prNone;
             s.StopBits = sbOne5StopBits;
             s.BaudRate = br4800;
         },
         B4800},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        try {
            change(c.edit);
            ADD_FAILURE() << "accepted";
        } catch (const EComPort& e) {
            EXPECT_EQ(e.Message(), "SetCommState function failed (Error: 22)");
        }
        EXPECT_TRUE(port.Connected());
        EXPECT_EQ(lineSpeed(), c.speed);
        expectTheLineWorks();
    }
    QTest::qWait(100);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

// The other end hangs up and the next write finds the device gone before any event has told:
// the error is the one the device gives, EIO, and the port is closed.
TEST_F(ComPortTest, AWriteToAPortThatHungUpReportsTheDevicesError) {
    port.Open();
    sim.close();
    try {
        port.WriteStr(QByteArray(64, 'x'));
        ADD_FAILURE() << "the write succeeded";
    } catch (const EComPort& e) {
        EXPECT_EQ(e.Step(), EComPort::Failed::Write);
        EXPECT_EQ(e.SystemError(), EIO) << e.Message().toStdString();
        EXPECT_EQ(e.Port(), port.Port());
    }
}

// One device under two names, a link and the pseudo-terminal itself, in either order: the lock is
// the device's, so the second name is refused with the holder named, and the first keeps the
// line. A live lock under the device's name stops the open before anything is opened.
TEST_F(ComPortTest, TwoNamesOfOneDeviceCannotBothBeOpened) {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("calculator"));
    ASSERT_TRUE(QFile::link(sim.deviceName(), link));
    for (const bool linkFirst : {true, false}) {
        TComPort first;
        TComPort second;
        first.SetPort(linkFirst ? link : sim.deviceName());
        second.SetPort(linkFirst ? sim.deviceName() : link);
        first.Open();
        std::optional<EComPort> refused;
        try {
            second.Open();
        } catch (const EComPort& e) {
            refused = e;
        }
        ASSERT_TRUE(refused) << "link first: " << linkFirst;
        EXPECT_EQ(refused->Step(), EComPort::Failed::Open);
        EXPECT_FALSE(second.Connected());
        const PortDiagnosis diagnosis = PortDiagnosis::Diagnose(second.Port(), refused);
        EXPECT_EQ(diagnosis.problem(), PortDiagnosis::Problem::LockedByProcess)
            << diagnosis.explanation().toStdString();
        ASSERT_TRUE(diagnosis.lock());
        EXPECT_EQ(diagnosis.lock()->pid, QCoreApplication::applicationPid());
        EXPECT_TRUE(first.Connected());
        first.WriteStr("still mine");
        EXPECT_TRUE(QTest::qWaitFor([&] { return sim.received().endsWith("still mine"); }, 2000));
        first.Close();
    }
}
