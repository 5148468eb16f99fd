#include "tests/app/WindowFixture.h"

#include "app/FeedbackNote.h"
#include "app/TSetupDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QProcess>

namespace {

// korvu-sim in a process of its own, its pseudo-terminal behind a stable name as udev makes
// one for an adapter.
class SimulatorProcess {
public:
    explicit SimulatorProcess(QString stableName) : m_stableName(std::move(stableName)) {}
    ~SimulatorProcess() { stop(); }

    // Plugged in: the stable name leads to the device.
    QString start() {
        m_process.start(QStringLiteral(KORVU_SIM_EXECUTABLE), {"--link", m_stableName});
        if (!QTest::qWaitFor([this] { return m_process.canReadLine(); }, 5000))
            return {};
        return QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    // Pulled out: the stable name goes with it.
    void stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        m_process.waitForFinished(5000);
    }

private:
    QString m_stableName;
    QProcess m_process;
};

int rowOf(const QComboBox& list, const QString& name) {
    return list.findText(name, Qt::MatchExactly);
}

// The adapter plugged in, pulled out and plugged in again while the dialog is open.
void FollowTheSimulator(TSetupDialog& dialog, const QString& byId, const QString& stable,
                        SimulatorProcess& sim) {
    // The system's own stable names, with the test's folder in place of /dev/serial/by-id.
    dialog.PortSource = [byId] { return AvailablePortChoices(byId); };
    QComboBox& ports = *dialog.PortList;
    QLineEdit& edit = *ports.lineEdit();

    // A name half typed, the cursor in its middle.
    edit.clear();
    QTest::keyClicks(&edit, "/dev/ttyUSB");
    edit.setCursorPosition(5);

    const QString device = sim.start();
    ASSERT_TRUE(device.startsWith("/dev/pts/")) << device.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(ports, stable) >= 0; }, 3000));
    const int row = rowOf(ports, stable);
    EXPECT_EQ(ports.model()->index(row, 1).data().toString(), device.mid(5));
    EXPECT_EQ(edit.text(), "/dev/ttyUSB");
    EXPECT_EQ(edit.cursorPosition(), 5);

    // Chosen from the list, then pulled out: the choice stays.
    ports.setCurrentIndex(row);
    EXPECT_EQ(ports.currentText(), stable);
    sim.stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return rowOf(ports, stable) < 0; }, 3000));
    EXPECT_EQ(ports.currentText(), stable);

    // Plugged in again: the list shows it as the chosen one.
    ASSERT_FALSE(sim.start().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return rowOf(ports, stable) >= 0; }, 3000));
    EXPECT_EQ(ports.currentIndex(), rowOf(ports, stable));
    EXPECT_EQ(ports.currentText(), stable);
}

} // namespace

// Settings open while the adapter comes and goes: its stable name appears with its device
// beside it and goes again, and the name the user typed or chose stays as it was.
TEST_F(WindowFixture, ThePortListFollowsASimulatorStartedAndStoppedWhileSettingsIsOpen) {
    QTemporaryDir byId;
    ASSERT_TRUE(byId.isValid());
    const QString stable = byId.filePath("usb-Korvu_Simulator_0001-if00-port0");
    SimulatorProcess sim(stable);

    const bool answered =
        clickAndAnswer<TSetupDialog>(form->Button_Settings, [&](TSetupDialog& dialog) {
            FollowTheSimulator(dialog, byId.path(), stable, sim);
            if (HasFatalFailure()) {
                dialog.reject();
                return;
            }
            QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                              Qt::LeftButton);
        });
    ASSERT_TRUE(answered);
    ASSERT_FALSE(HasFatalFailure());

    // The stable name is the port now, and it opens the simulator.
    EXPECT_EQ(form->ComPort->Port(), stable);
    click(form->Button_Open);
    EXPECT_TRUE(form->ComPort->Connected());
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(" | ").toStdString();
}

// The adapter pulled out while the port is open and put back: the window opens the port again
// by itself and says so in its note and the journal; Connect then links. A port the user closed
// stays closed when its adapter comes back.
TEST_F(WindowFixture, APortThatVanishedIsOpenedAgainWhenItComesBack) {
    QTemporaryDir byId;
    const QString stable = byId.filePath("usb-Korvu_Simulator_0001-if00-port0");
    SimulatorProcess sim(stable);
    ASSERT_FALSE(sim.start().isEmpty());
    form->ComPort->SetPort(stable);
    click(form->Button_Open);
    ASSERT_TRUE(form->ComPort->Connected());

    sim.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->ComPort->Connected(); }, 10000))
        << "exists " << QFile::exists(stable);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, 3000)); // the port's error
    EXPECT_EQ(linkButtons(), portClosedButtons());

    ASSERT_FALSE(sim.start().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->ComPort->Connected(); }, 5000));
    EXPECT_EQ(form->Button_Open->text(), "Close");
    EXPECT_EQ(linkButtons(), portOpenButtons());
    const QString note = QStringLiteral("Port %1 ist zurück und wieder geöffnet").arg(stable);
    ASSERT_NE(form->Feedback, nullptr);
    EXPECT_EQ(form->Feedback->text(), note);
    EXPECT_TRUE(form->LineJournalText().contains(note));
    boxes.clear();
    click(form->Button1);
    EXPECT_EQ(linkButtons(), linkedButtons()) << boxTexts().join(" | ").toStdString();

    // Closed by the user, then pulled out and put back: it stays closed.
    click(form->Button_Open);
    ASSERT_FALSE(form->ComPort->Connected());
    sim.stop();
    QTest::qWait(1200);
    ASSERT_FALSE(sim.start().isEmpty());
    QTest::qWait(1500);
    EXPECT_FALSE(form->ComPort->Connected());
    EXPECT_EQ(linkButtons(), portClosedButtons());
}
