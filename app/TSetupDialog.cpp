#include "TSetupDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QSerialPortInfo>
#include <QVBoxLayout>
#include <algorithm>

namespace {

TSetupDialog::Hook& hook() {
    static TSetupDialog::Hook h;
    return h;
}

QComboBox* makeList(const QStringList& choices, int current) {
    auto* list = new QComboBox;
    list->addItems(choices);
    list->setCurrentIndex(current);
    return list;
}

} // namespace

void TSetupDialog::SetHook(Hook h) {
    hook() = std::move(h);
}

TSetupDialog::TSetupDialog(const TComPort::Settings& current, QWidget* parent)
    : QDialog(parent), m_current(current) {
    setWindowTitle(QStringLiteral("Setup"));

    // The ports the system reports, sorted by name. Ports it does not list (pseudo-terminals,
    // /dev/serial/by-id links) can be typed in.
    PortList = new QComboBox;
    PortList->setEditable(true);
    PortList->setInsertPolicy(QComboBox::NoInsert);
    // Room for device paths such as /dev/serial/by-id/usb-...; the tooltip shows the whole name.
    PortList->setMinimumContentsLength(28);
    PortList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    std::sort(ports.begin(), ports.end(), [](const QSerialPortInfo& a, const QSerialPortInfo& b) {
        return a.portName() < b.portName();
    });
    for (const QSerialPortInfo& info : ports) {
        PortList->addItem(info.portName());
        const QString description =
            info.description().isEmpty() ? info.systemLocation() : info.description();
        PortList->setItemData(PortList->count() - 1, description, Qt::ToolTipRole);
    }
    const int known = PortList->findText(current.Port, Qt::MatchExactly);
    PortList->setCurrentIndex(known);
    PortList->setEditText(current.Port);

    BaudRateList = makeList(BaudRateTexts(), current.BaudRate);
    DataBitsList = makeList(DataBitsTexts(), current.DataBits);
    StopBitsList = makeList(StopBitsTexts(), current.StopBits);
    ParityList = makeList(ParityTexts(), current.Parity);
    FlowControlList = makeList(FlowControlTexts(), current.FlowControl.FlowControl());

    auto* group = new QGroupBox(QStringLiteral(" Settings "));
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("Port"), PortList);
    form->addRow(QStringLiteral("Baud rate"), BaudRateList);
    form->addRow(QStringLiteral("Data bits"), DataBitsList);
    form->addRow(QStringLiteral("Stop bits"), StopBitsList);
    form->addRow(QStringLiteral("Parity"), ParityList);
    form->addRow(QStringLiteral("Flow control"), FlowControlList);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

TComPort::Settings TSetupDialog::Choices() const {
    TComPort::Settings chosen = m_current;
    chosen.Port = PortList->currentText().trimmed();
    chosen.BaudRate = TBaudRate(BaudRateList->currentIndex());
    chosen.DataBits = TDataBits(DataBitsList->currentIndex());
    chosen.StopBits = TStopBits(StopBitsList->currentIndex());
    chosen.Parity = TParityBits(ParityList->currentIndex());
    chosen.FlowControl.SetFlowControl(TFlowControl(FlowControlList->currentIndex()));
    return chosen;
}

bool TSetupDialog::Execute() {
    if (hook())
        return hook()(*this);
    return exec() == QDialog::Accepted;
}
