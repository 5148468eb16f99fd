/*
 * Builds a modal form of six combo boxes from a settings value and turns their state back into
 * such a value. The constructor fills the lists and selects the current entries. While the dialog
 * is visible, a one-second timer asks the port source again and rebuilds the port list when the
 * answer differs. Execute either hands the dialog to a waiting test answer or runs the modal loop;
 * Choices then reads the lists. Apart from the port, a choice is known by its row number alone, so
 * the order of the texts must match the types the rows are cast to.
 */
#include "app/TSetupDialog.h"

#include "app/TestHook.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// A function-local static: the hook is built, and registers its name, on the first call, so it
// does not depend on the order in which global objects are set up.
TestHook<bool(TSetupDialog&)>& setupHook() {
    static TestHook<bool(TSetupDialog&)> h("TSetupDialog::SetHook");
    return h;
}

// The box has no parent yet; adding it to the form layout gives it one, and with that an owner.
QComboBox* makeList(const QStringList& choices, int current) {
    auto* list = new QComboBox;
    list->addItems(choices);
    list->setCurrentIndex(current);
    return list;
}

} // namespace

void TSetupDialog::SetHook(Hook h) {
    setupHook().set(std::move(h));
}

TSetupDialog::TSetupDialog(const TComPort::Settings& current, QWidget* parent)
    : QDialog(parent), m_current(current) {
    setWindowTitle(QStringLiteral("Setup"));

    // The ports the system reports and the adapters' stable names, sorted by name, each with
    // its description beside it. Ports it does not list (pseudo-terminals) can be typed in.
    PortList = new QComboBox;
    // refreshPorts works on lineEdit(), which only an editable box has, so this must precede the
    // first refresh.
    PortList->setEditable(true);
    // Otherwise Return in the field would add the typed text as a row that m_shownPorts knows
    // nothing of.
    PortList->setInsertPolicy(QComboBox::NoInsert);
    // Room for device paths such as /dev/serial/by-id/usb-...; the tooltip shows the whole name.
    PortList->setMinimumContentsLength(28);
    PortList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Column 0 holds the name, which the box shows and findText searches; column 1 holds the
    // description, seen in the popup.
    m_ports = new QStandardItemModel(0, 2, PortList);
    PortList->setModel(m_ports);
    auto* popup = new QTreeView;
    popup->setHeaderHidden(true);
    popup->setRootIsDecorated(false);
    popup->setAllColumnsShowFocus(true);
    popup->setSelectionBehavior(QAbstractItemView::SelectRows);
    popup->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Set before the first refresh, which measures the columns of this view.
    PortList->setView(popup);
    // This first fill uses the default PortSource, since a caller can replace that member only
    // after construction. A replacement is asked from the first timer tick on.
    refreshPorts();
    // A port that is not listed gives -1, so no row is selected; the edit text set next still
    // shows its name.
    PortList->setCurrentIndex(PortList->findText(current.Port, Qt::MatchExactly));
    PortList->setEditText(current.Port);
    m_portWatch.setInterval(1000);
    connect(&m_portWatch, &QTimer::timeout, this, &TSetupDialog::refreshPorts);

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

void TSetupDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_portWatch.start();
}

void TSetupDialog::hideEvent(QHideEvent* event) {
    m_portWatch.stop();
    QDialog::hideEvent(event);
}

// An unchanged answer returns at once, so the timer does not disturb an open popup or the typing.
// Otherwise the field's text, cursor and selection are saved, the rows rebuilt and the field put
// back.
void TSetupDialog::refreshPorts() {
    const QList<PortChoice> ports = PortSource();
    if (ports == m_shownPorts)
        return;
    m_shownPorts = ports;
    QLineEdit* edit = PortList->lineEdit();
    const QString kept = edit->text();
    const int cursor = edit->cursorPosition();
    const int selectionStart = edit->selectionStart();
    const int selectionLength = int(edit->selectedText().size());

    m_ports->removeRows(0, m_ports->rowCount());
    for (const PortChoice& port : ports) {
        auto* name = new QStandardItem(port.name);
        auto* description = new QStandardItem(port.description);
        const QString tip =
            port.description.isEmpty() ? port.name : port.name + u'\n' + port.description;
        for (QStandardItem* item : {name, description}) {
            item->setEditable(false);
            item->setToolTip(tip);
        }
        m_ports->appendRow({name, description});
    }
    QAbstractItemView* popup = PortList->view();
    popup->setMinimumWidth(popup->sizeHintForColumn(0) + popup->sizeHintForColumn(1) +
                           2 * popup->frameWidth());

    // Changing the index overwrites the field, so the text is restored after it. If the chosen
    // adapter was pulled out, findText gives -1 and the field is cleared, then shows the old name
    // again.
    PortList->setCurrentIndex(PortList->findText(kept, Qt::MatchExactly));
    edit->setText(kept);
    // selectionStart() is -1 when nothing was selected; then only the cursor needs to go back.
    if (selectionStart >= 0)
        edit->setSelection(selectionStart, selectionLength);
    else
        edit->setCursorPosition(cursor);
}

TComPort::Settings TSetupDialog::Choices() const {
    // Starting from the settings passed in keeps the value of any field that has no list here.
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
    // take() empties the hook, so one answer serves one call. The answer works on the live dialog,
    // which is not shown and enters no event loop.
    if (const Hook answer = setupHook().take())
        return answer(*this);
    return exec() == QDialog::Accepted;
}
