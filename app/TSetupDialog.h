#pragma once

#include "link/PortChoices.h"
#include "link/TComPort.h"

#include <QDialog>
#include <QTimer>
#include <functional>

class QComboBox;
class QStandardItemModel;

// The modal "Setup" dialog: six lists showing the port's current settings. OK hands back all six
// choices; Cancel changes nothing.
class TSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSetupDialog(const TComPort::Settings& current, QWidget* parent = nullptr);

    TComPort::Settings Choices() const;

    QComboBox* PortList = nullptr;
    QComboBox* BaudRateList = nullptr;
    QComboBox* DataBitsList = nullptr;
    QComboBox* StopBitsList = nullptr;
    QComboBox* ParityList = nullptr;
    QComboBox* FlowControlList = nullptr;

    // Shows the dialog modally (or hands it to the test hook) and tells whether OK was chosen.
    bool Execute();

    // Lets tests answer the dialog without a person: the hook sets choices and returns true
    // for OK, false for Cancel.
    using Hook = std::function<bool(TSetupDialog&)>;
    static void SetHook(Hook hook);

    // Where the "Port" list comes from. While the dialog is shown it is asked once a second, so
    // that the list follows adapters plugged in and pulled out.
    std::function<QList<PortChoice>()> PortSource = [] { return AvailablePortChoices(); };

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Shows the ports the source offers now; the name the user chose or typed stays as it is.
    void refreshPorts();

    TComPort::Settings m_current;
    QStandardItemModel* m_ports = nullptr;
    QList<PortChoice> m_shownPorts;
    QTimer m_portWatch;
};
