#include "app/TForm1.h"

#include "app/Application.h"
#include "app/BusyCursor.h"
#include "app/DesignControls.h"
#include "app/FeedbackNote.h"
#include "app/MessageBoxes.h"
#include "app/NoticeTexts.h"
#include "app/ProgramHistory.h"
#include "app/ProgramQuestions.h"
#include "app/TFileDialog.h"
#include "app/TSetupDialog.h"
#include "app/TStringGrid.h"
#include "app/WindowActions.h"
#include "link/LineJournal.h"
#include "link/PortChoices.h"
#include "link/TComPort.h"
#include "program/ClearedProgram.h"
#include "program/HexCodec.h"
#include "program/ProgramSize.h"
#include "program/XonXoff.h"
#include "storage/FileCauses.h"
#include "storage/PortSettingsFile.h"
#include "storage/ProgramFiles.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

const QString ProgramFilter = QStringLiteral("Programmdateien | *.kvu");
// How often a port that failed by itself is looked for.
constexpr int PortWatchMs = 500;

// The port's device is there: a device node on Unix (a stable name that leads nowhere is not),
// a listed port on Windows.
bool PortPresent(const QString& port) {
#ifdef Q_OS_WIN
    const QList<PortChoice> ports = AvailablePortChoices();
    return std::any_of(ports.begin(), ports.end(), [&port](const PortChoice& choice) {
        return choice.name.compare(port, Qt::CaseInsensitive) == 0;
    });
#else
    return QFileInfo::exists(port);
#endif
}

// A program file larger than this is refused without being read further.
constexpr qint64 ProgramReadLimit = 1 << 20;

} // namespace

TForm1::TForm1(QWidget* parent, const QString& settingsFolder, const QString& settingsRefusal)
    : QWidget(parent),
      m_settingsFolder(settingsFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                : settingsFolder),
      m_settingsRefusal(settingsRefusal) {
    buildDesign();
    TApplication::Guard([this] { FormCreate(this); });
}

TForm1::~TForm1() {
    // The controls go first; the port's closing then changes nothing on the window.
    m_tearingDown = true;
    ComPort->Close();
}

void TForm1::buildDesign() {
    setObjectName(QStringLiteral("Form1"));
    ComPort = new TComPort(this);
    ComPort->setObjectName(QStringLiteral("ComPort"));
    SaveDialog1 = std::make_unique<TFileDialog>(TFileDialog::SaveKind, QStringLiteral("kvu"));
    OpenDialog1 = std::make_unique<TFileDialog>(TFileDialog::OpenKind);
    // The steps after a wait come from the event loop: each runs as a reaction of its own.
    m_link =
        std::make_unique<LinkCommands>(*ComPort, Values, static_cast<LinkWindow&>(*this),
                                       [this](const std::function<void()>& step) { react(step); });
    connect(m_link.get(), &LinkCommands::Ended, this, &TForm1::linkCommandEnded);
    setWindowTitle(QStringLiteral("Korvu Commander V 0.2"));
    setFont(DesignFont());
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    resize(411, 428);

    GroupBox1 = MakeGroupBox(this, "GroupBox1", "UART", 24, 24, 121, 113);
    Button_Settings = MakeButton(GroupBox1, "Button_Settings", "Settings", 22, 24);
    Button_Open = MakeButton(GroupBox1, "Button_Open", "Open", 22, 64);

    GroupBox2 = MakeGroupBox(this, "GroupBox2", "Korvu", 24, 168, 121, 241);
    Button1 = MakeButton(GroupBox2, "Button1", "Connect", 22, 24);
    Button3 = MakeButton(GroupBox2, "Button3", "Read", 22, 64);
    Button4 = MakeButton(GroupBox2, "Button4", "Write", 22, 104);
    Label3 = MakeLabel(GroupBox2, "Label3", "PC:", 22, 152);
    Label4 = MakeLabel(GroupBox2, "Label4", QString(), 45, 152);
    Button2 = MakeButton(GroupBox2, "Button2", "Disconnect", 22, 185);
    Label2 = MakeLabel(GroupBox2, "Label2", "Vers.:", 22, 216);
    Label1 = MakeLabel(GroupBox2, "Label1", QString(), 55, 216);
    for (QPushButton* link : {Button1, Button2, Button3, Button4})
        link->setEnabled(false);

    GroupBox3 = MakeGroupBox(this, "GroupBox3", "Program", 168, 24, 217, 385);
    Button5 = MakeButton(GroupBox3, "Button5", "Save", 22, 24);
    Button6 = MakeButton(GroupBox3, "Button6", "Load", 120, 24);
    Button8 = MakeButton(GroupBox3, "Button8", "Clear", 22, 64);
    Button7 = MakeButton(GroupBox3, "Button7", "ASM", 120, 64);
    StringGrid1 = new TStringGrid(GroupBox3);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(3, 125, 217, 257);
    StringGrid1->setFocusPolicy(Qt::StrongFocus);

    // Names for screen readers where no caption says what a control holds; the value labels
    // pass their text on as the description.
    StringGrid1->setAccessibleName(QStringLiteral("Programmschritte"));
    Label1->setAccessibleName(QStringLiteral("Version des Rechners"));
    Label4->setAccessibleName(QStringLiteral("Anzahl der Schritte"));

    // Tab order: the group boxes in their order, and inside each its controls by tab index.
    const QList<QWidget*> chain{Button_Open, Button_Settings, Button1, Button2,
                                Button3,     Button4,         Button5, Button6,
                                StringGrid1, Button8,         Button7};
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);

    connect(StringGrid1, &QTableWidget::cellClicked, this,
            [this] { react([this] { StringGrid1Click(StringGrid1); }); });
    bindClick(Button_Open, &TForm1::Button_OpenClick);
    bindClick(Button_Settings, &TForm1::Button_SettingsClick);
    bindClick(Button1, &TForm1::Button1Click);
    bindClick(Button2, &TForm1::Button2Click);
    bindClick(Button3, &TForm1::Button3Click);
    bindClick(Button4, &TForm1::Button4Click);
    bindClick(Button5, &TForm1::Button5Click);
    bindClick(Button6, &TForm1::Button6Click);
    bindClick(Button7, &TForm1::Button7Click);
    bindClick(Button8, &TForm1::Button8Click);
    connect(ComPort, &TComPort::AfterOpen, this,
            [this] { react([this] { ComPortOpen(ComPort); }); });
    connect(ComPort, &TComPort::AfterClose, this,
            [this] { react([this] { ComPortClose(ComPort); }); });
    connect(ComPort, &TComPort::RxChar, this,
            [this](int count) { react([this, count] { ComPortRxChar(ComPort, count); }); });
    // A port that failed by itself is already closed; its error is shown like any other.
    connect(ComPort, &TComPort::LineFailed, this, [this](const EComPort& failure) {
        watchLostPort();
        react([&failure] { throw failure; });
    });

    setWindowIcon(TApplication::Icon());
    m_history = std::make_unique<ProgramHistory>([this](const ProgramHistory::Images& images) {
        Values.ProgramImage = images.program;
        Values.HexImage = images.hex;
        ShowProgram();
    });
    m_actions = std::make_unique<WindowActions>(
        *this, static_cast<LinkWindow&>(*this),
        [this](const std::function<void()>& reaction) { react(reaction); });

    // What each button does, and its key; F1 lists them all.
    const QList<std::pair<QPushButton*, const char*>> tips{
        {Button_Settings, "Port, Baudrate und Flusssteuerung einstellen"},
        {Button_Open, "Port öffnen oder schließen (F5 und F6 öffnen ihn bei Bedarf selbst)"},
        {Button1, "Verbindung zum Korvu aufnehmen (F5, F6: mit Lesen oder Schreiben in einem "
                  "Schritt)"},
        {Button3, "Programm vom Korvu lesen (F5: Öffnen, Verbinden und Lesen in einem Schritt)"},
        {Button4, "Programm zum Korvu schreiben (F6: Öffnen, Verbinden und Schreiben in einem "
                  "Schritt)"},
        {Button2, "Verbindung zum Korvu beenden"},
        {Button5, "Programm in eine Datei speichern (Strg+S)"},
        {Button6, "Programm aus einer Datei laden (Strg+O)"},
        {Button8, "Programm leeren: 100 Schritte 00 00 (Strg+Z nimmt es zurück)"},
        {Button7, "Codes als Mnemonics oder hexadezimal zeigen"},
    };
    for (const auto& [button, tip] : tips)
        button->setToolTip(QString::fromUtf8(tip) + QStringLiteral("\nF1: alle Tasten"));

    Button_Open->setFocus(Qt::OtherFocusReason);
}

template <typename F> void TForm1::react(F&& reaction) {
    m_close.enterReaction();
    TApplication::Guard(std::forward<F>(reaction));
    m_close.leaveReaction();
}

void TForm1::runLinkCommand(void (LinkCommands::*command)(), std::function<void()> then) {
    // A click that was on its way before the buttons went grey.
    if (m_commandRunning)
        return;
    m_commandRunning = true;
    m_afterCommand = std::move(then);
    m_busy.emplace();
    // The window stays until the command has ended, whatever closes it meanwhile.
    m_close.enterReaction();
    showLinkState();
    ((*m_link).*command)();
}

void TForm1::linkCommandEnded() {
    if (const std::function<void()> then = std::exchange(m_afterCommand, {}))
        react(then);
    m_commandRunning = false;
    m_busy.reset();
    showLinkState();
    // A one-step transfer goes on, unless the window is to close.
    const std::function<void()> next = std::exchange(m_nextCommand, {});
    if (next && !m_close.closeHeld() && !m_closeWhenEnded)
        react(next);
    if (!m_commandRunning)
        emit LinkCommandEnded();
    m_close.leaveReaction();
    // A close asked for during the wait asks its question now.
    if (std::exchange(m_closeWhenEnded, false))
        QTimer::singleShot(0, this, [this] { close(); });
}

void TForm1::showLinkState() {
    const bool idle = !m_commandRunning;
    Button_Open->setEnabled(idle);
    Button_Settings->setEnabled(idle);
    Button1->setEnabled(idle && m_linkState == LinkState::PortOpen);
    for (QPushButton* linked : {Button2, Button3, Button4})
        linked->setEnabled(idle && m_linkState == LinkState::Linked);
}

template <typename Reaction> void TForm1::bindClick(QPushButton* button, Reaction reaction) {
    connect(button, &QPushButton::clicked, this, [this, button, reaction] {
        react([this, button, reaction] { (this->*reaction)(button); });
    });
}

void TForm1::SetLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
    if (!label->accessibleName().isEmpty())
        label->setAccessibleDescription(text);
}

void TForm1::FormCreate(QObject*) {
    // The port settings from terminal.ini, on the first creation only. A file that cannot be
    // read ends this block alone: the port must still keep zero bytes and the grid its header.
    if (!FInitFlag)
        TApplication::Guard([this] { loadPortSettings(); });

    // Zero bytes from the line are program data: the port must not discard them.
    ComPort->SetDiscardNull(false);
    // The grid's shape, its bold face, its header.
    StringGrid1->SetColCount(3);
    StringGrid1->SetRowCount(101);
    QFont bold = font();
    bold.setBold(true);
    StringGrid1->setFont(bold);
    StringGrid1->horizontalHeader()->setFont(bold);
    StringGrid1->setCell(0, 0, QStringLiteral("PC"));
    StringGrid1->setCell(1, 0, QStringLiteral("Code"));
    StringGrid1->setCell(2, 0, QStringLiteral("Adr"));
}

void TForm1::FormShow(QObject*) {}

void TForm1::StringGrid1Click(QObject*) {}

void TForm1::loadPortSettings() {
    FInitFlag = true;
    if (!m_settingsRefusal.isEmpty())
        throw Exception(m_settingsRefusal);
    FIni = std::make_unique<PortSettingsFile>(m_settingsFolder);
    const PortSettingsTexts stored = FIni->Read(ComPort->Port());
    ComPort->SetPort(stored.port);
    ComPort->SetBaudRate(StrToBaudRate(stored.baudRate));
    ComPort->SetFlowControl(StrToFlowControl(stored.flowControl));
}

// Writes the three port settings at every close; the port itself stays as it is.
void TForm1::FormClose(QObject*) {
    if (!FIni)
        return;
    FIni->Write({ComPort->Port(), BaudRateToStr(ComPort->BaudRate()),
                 FlowControlToStr(ComPort->FlowControl())});
    FIni.reset();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!programMayGo()) {
        event->ignore();
        return;
    }
    // While a command waits it finishes its wait and its remaining steps first, and the window
    // stays usable until then.
    if (m_close.request([this] { TApplication::Guard([this] { FormClose(this); }); }))
        event->accept();
    else
        event->ignore();
}

bool TForm1::programMayGo() {
    // Asked once per close; a close held already goes on, and a stop signal asks nothing.
    if (m_closeUnasked || m_close.closeHeld() || !m_history->ExistsNowhereElse())
        return true;
    // A box inside the wait would hold the command up: asked once the command has ended.
    if (m_commandRunning) {
        m_closeWhenEnded = true;
        return false;
    }
    const CloseChoice choice = AskSaveBeforeClose();
    // A stop signal that came while the question was open ends the window all the same.
    if (m_closeUnasked)
        return true;
    if (choice == CloseChoice::Cancel)
        return false;
    if (choice == CloseChoice::Save) {
        bool saved = false;
        TApplication::Guard([this, &saved] { saved = saveProgram(); });
        if (!saved)
            return false;
    }
    m_closeUnasked = true;
    return true;
}

void TForm1::CloseForSignal() {
    m_closeUnasked = true;
    // Nobody may be there to answer a box: the session is ending.
    AnswerBoxesAtOnce(true);
    close();
    AnswerOpenBoxes();
}

void TForm1::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        TApplication::Guard([this] { FormShow(this); });
}

int TForm1::FillStepGrid(CodeForm form) {
    return ::FillStepGrid(*StringGrid1, Values.HexImage, form);
}

CodeForm TForm1::ShownCodeForm() const {
    return Button7->text() == QLatin1String("ASM") ? CodeForm::HexForm : CodeForm::MnemonicForm;
}

// Read, Load, Clear and Write end with the grid and the step count showing the program in
// memory, in the form the user chose.
void TForm1::ShowProgram() {
    SetLabelText(Label4, QString::number(FillStepGrid(ShownCodeForm())));
}

// ASM/HEX: the caption names the form the click brings; it changes only once the fill is done.
void TForm1::Button7Click(QObject*) {
    if (Button7->text() == QLatin1String("ASM")) {
        FillStepGrid(CodeForm::MnemonicForm);
        Button7->setText(QStringLiteral("HEX"));
    } else {
        FillStepGrid(CodeForm::HexForm);
        Button7->setText(QStringLiteral("ASM"));
    }
}

// Clear: 100 steps of zeros. RxCount and the captions stay.
void TForm1::Button8Click(QObject*) {
    ReplaceProgram(ClearedProgram(), ProgramOrigin::Cleared);
}

void TForm1::ReplaceProgram(const QByteArray& program, ProgramOrigin origin) {
    m_history->Replace({Values.ProgramImage, Values.HexImage}, {program, StrToHex(program)},
                       origin);
}

void TForm1::watchLostPort() {
    m_lostPort = ComPort->Port();
    m_lostPortGone = !PortPresent(m_lostPort);
    if (!m_portWatch) {
        m_portWatch = new QTimer(this);
        m_portWatch->setInterval(PortWatchMs);
        connect(m_portWatch, &QTimer::timeout, this, &TForm1::lookForLostPort);
    }
    m_portWatch->start();
    m_actions->Journal().Note(
        QStringLiteral("Port %1 ist weg; er wird wieder geöffnet, sobald er zurück ist")
            .arg(m_lostPort));
}

void TForm1::forgetLostPort() {
    m_lostPort.clear();
    if (m_portWatch)
        m_portWatch->stop();
}

void TForm1::lookForLostPort() {
    if (m_lostPort.isEmpty() || ComPort->Connected() || ComPort->Port() != m_lostPort) {
        forgetLostPort();
        return;
    }
    if (m_commandRunning)
        return;
    // Only a device that was seen gone and is there again: a port that failed but stayed is
    // not opened again and again.
    if (!PortPresent(m_lostPort)) {
        m_lostPortGone = true;
        return;
    }
    if (!m_lostPortGone)
        return;
    // A device just back may not yet let itself be opened (its rights are still being set): the
    // next look tries again.
    try {
        ComPort->Open();
    } catch (const std::exception&) {
        return;
    }
    const QString port = m_lostPort;
    forgetLostPort();
    ShowFeedback(QStringLiteral("Port %1 ist zurück und wieder geöffnet").arg(port));
}

void TForm1::Button_OpenClick(QObject*) {
    if (m_commandRunning)
        return;
    forgetLostPort();
    if (ComPort->Connected())
        ComPort->Close();
    else
        ComPort->Open();
}

void TForm1::Button_SettingsClick(QObject*) {
    if (m_commandRunning)
        return;
    TSetupDialog dialog(ComPort->CurrentSettings(), this);
    if (dialog.Execute()) {
        forgetLostPort();
        ComPort->ApplySettings(dialog.Choices());
    }
}

void TForm1::ComPortOpen(QObject*) {
    Button_Open->setText(QStringLiteral("Close"));
    Values.RxCount = 0;
    Values.RxBuffer.clear();
    Values.RxOverflow = 0;
    m_linkState = LinkState::PortOpen;
    showLinkState();
}

void TForm1::ComPortClose(QObject*) {
    if (m_tearingDown)
        return;
    Button_Open->setText(QStringLiteral("Open"));
    m_linkState = LinkState::PortClosed;
    showLinkState();
    SetLabelText(Label4, QString());
    SetLabelText(Label1, QString());
}

void TForm1::ComPortRxChar(QObject*, int Count) {
    m_link->RxChar(Count);
}

void TForm1::ReadInOneStep() {
    transferInOneStep(&TForm1::Button3Click, Button3);
}

void TForm1::WriteInOneStep() {
    transferInOneStep(&TForm1::Button4Click, Button4);
}

void TForm1::transferInOneStep(void (TForm1::*transfer)(QObject*), QPushButton* button) {
    if (m_commandRunning)
        return;
    // A port that cannot be opened ends here with the port's own error.
    if (!ComPort->Connected()) {
        forgetLostPort();
        ComPort->Open();
    }
    if (m_linkState == LinkState::Linked) {
        (this->*transfer)(button);
        return;
    }
    // Connect shows its own notice where the calculator does not answer; then nothing follows.
    m_nextCommand = [this, transfer, button] {
        if (m_linkState == LinkState::Linked)
            (this->*transfer)(button);
    };
    runLinkCommand(&LinkCommands::Connect);
}

void TForm1::Button1Click(QObject*) {
    runLinkCommand(&LinkCommands::Connect);
}

void TForm1::Button2Click(QObject*) {
    runLinkCommand(&LinkCommands::Disconnect);
}

void TForm1::Button3Click(QObject*) {
    const QString version = Label1->text();
    m_readTookProgram = false;
    runLinkCommand(&LinkCommands::Read, [this, version] {
        // A Read that took a program ends the link; under XON/XOFF it may lack bytes.
        if (m_linkState != LinkState::PortOpen)
            return;
        if (m_readTookProgram) {
            m_actions->NoteCalculatorSource(version);
            ShowFeedback(StepsText(QStringLiteral("Gelesen"), Values.ProgramImage));
        }
        if (lineRunsXonXoff())
            ShowNoticeBox(Notice::XonXoffLostOnRead);
    });
}

void TForm1::Button4Click(QObject*) {
    // An empty program would erase the calculator's: only when the user says so.
    if (Values.ProgramImage.isEmpty() && !AskWriteEmptyProgram())
        return;
    // The calculator's end would take these bytes as flow control: nothing is sent.
    if (lineRunsXonXoff()) {
        const QList<int> steps = XonXoffSteps(Values.ProgramImage);
        if (!steps.isEmpty()) {
            ShowNoticeBox(Notice::XonXoffInProgram, steps);
            return;
        }
    }
    const QByteArray program = Values.ProgramImage;
    const bool check = m_actions->CheckWritesAction->isChecked();
    m_writeChecked = false;
    runLinkCommand(
        check ? &LinkCommands::WriteAndCheck : &LinkCommands::Write, [this, program, check] {
            // A Write that sent the program ends the link: the program now stands in
            // the calculator, where a check found it so.
            if (m_linkState != LinkState::PortOpen || (check && !m_writeChecked))
                return;
            if (Values.ProgramImage == program)
                m_history->MarkKept();
            ShowFeedback(check ? StepsText(QStringLiteral("Geschrieben und geprüft"), program)
                               : StepsText(QStringLiteral("Geschrieben"), program));
        });
}

bool TForm1::lineRunsXonXoff() const {
    const TComFlowControl& flow = ComPort->CurrentSettings().FlowControl;
    return flow.XonXoffOut && flow.XonXoffIn;
}

void TForm1::Button5Click(QObject*) {
    saveProgram();
}

bool TForm1::saveProgram() {
    SaveDialog1->Filter = ProgramFilter;
    if (!SaveDialog1->Execute(this))
        return false;
    if (const SystemError error = ProgramFiles::SaveProgram(
            SaveDialog1->FileName, Values.ProgramImage, FileKinds::RegularOnly))
        throw InOutError(error);
    m_history->MarkKept();
    NoteFile(QStringLiteral("Gespeichert"), SaveDialog1->FileName);
    m_actions->NoteRecentFile(SaveDialog1->FileName);
    return true;
}

void TForm1::Button6Click(QObject*) {
    OpenDialog1->Filter = ProgramFilter;
    if (!OpenDialog1->Execute(this))
        return;
    LoadProgramFile(OpenDialog1->FileName);
}

void TForm1::LoadProgramFile(const QString& fileName) {
    // The program in memory stays until the new one is accepted: a file that cannot be read or
    // is too long leaves it, and the grid, as they were.
    const ProgramFiles::Load file = ProgramFiles::LoadProgram(
        fileName, {MaxProgramBytes, ProgramReadLimit, FileKinds::RegularOnly, false});
    if (file.outcome == ProgramFiles::Outcome::Failed)
        throw InOutError(file.error);
    Values.RxCount = quint16(file.size);
    if (file.outcome != ProgramFiles::Outcome::Loaded) {
        ShowNoticeBox(Notice::TooLarge);
        return;
    }
    ReplaceProgram(file.bytes, ProgramOrigin::File);
    m_actions->NoteFileSource(fileName);
    NoteFile(QStringLiteral("Geladen"), fileName);
    m_actions->NoteRecentFile(fileName);
}

void TForm1::ShowFeedback(const QString& text) {
    if (!Feedback)
        Feedback = new FeedbackNote(StringGrid1);
    Feedback->Show(text);
    m_actions->Journal().Note(text);
}

QString TForm1::LineJournalText() const {
    return m_actions->Journal().Text();
}

void TForm1::NoteFile(const QString& what, const QString& fileName) {
    const QString text = QStringLiteral("%1: %2").arg(what, QDir::toNativeSeparators(fileName));
    StringGrid1->setToolTip(text);
    ShowFeedback(text);
}

QString TForm1::UserSettingsFile() const {
    if (!m_settingsRefusal.isEmpty())
        return {};
    return QDir(m_settingsFolder).filePath(FileNameOf(SettingsFileName::Commander));
}

void TForm1::LoadAtStart(const QString& fileName) {
    QTimer::singleShot(0, this, [this, fileName] { react([&] { LoadProgramFile(fileName); }); });
}

void TForm1::ShowNotice(Notice notice) {
    ShowNoticeBox(notice);
}

void TForm1::SetLinkButtons(bool linked) {
    // A port that closed under the command (unplugged) stays closed: no link command can start.
    if (!ComPort->Connected())
        m_linkState = LinkState::PortClosed;
    else
        m_linkState = linked ? LinkState::Linked : LinkState::PortOpen;
    showLinkState();
}

void TForm1::SetVersionLabel(const QString& text) {
    SetLabelText(Label1, text);
}

void TForm1::SetStepCountLabel(const QString& text) {
    SetLabelText(Label4, text);
}

void TForm1::CheckWritten(const QByteArray& written, const QByteArray& readBack) {
    const QString failed = CheckFailedText(written, readBack);
    if (!failed.isEmpty())
        throw Exception(failed);
    // Said by the confirmation once the command has ended, as for every Write.
    m_writeChecked = true;
}

void TForm1::TakeProgram(const QByteArray& program) {
    m_readTookProgram = true;
    ReplaceProgram(program, ProgramOrigin::Calculator);
}
