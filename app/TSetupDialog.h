#pragma once

#include "TComPort.h"

#include <QDialog>
#include <functional>

class QComboBox;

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

private:
    TComPort::Settings m_current;
};
