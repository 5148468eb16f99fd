#pragma once

#include "app/BusyCursor.h"
#include "app/CloseRequests.h"
#include "app/ProgramOrigin.h"
#include "link/LinkCommands.h"
#include "program/SharedValues.h"
#include "program/StepGrid.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class FeedbackNote;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
class TComPort;
class TFileDialog;
class PortSettingsFile;
class ProgramHistory;
class TStringGrid;
class WindowActions;

// The main window. Its controls carry the names of the window's design; each reaction is a
// method named after its control and event, bound through the application object's guard.
class TForm1 : public QWidget, private LinkWindow {
    Q_OBJECT
public:
    // settingsFolder: where terminal.ini lives; empty means the executable's folder (tests give
    // their own). settingsRefusal: why that folder must not be used; the settings are then
    // neither read nor written, and the text is shown at start.
    explicit TForm1(QWidget* parent = nullptr, const QString& settingsFolder = QString(),
                    const QString& settingsRefusal = QString());
    ~TForm1() override;

    // The components of the window, owned by it.
    TComPort* ComPort = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPushButton* Button_Open = nullptr;
    QPushButton* Button_Settings = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QPushButton* Button1 = nullptr; // Connect
    QPushButton* Button2 = nullptr; // Disconnect
    QLabel* Label1 = nullptr;       // the calculator's version text
    QLabel* Label2 = nullptr;       // "Vers.:"
    QPushButton* Button3 = nullptr; // Read
    QPushButton* Button4 = nullptr; // Write
    std::unique_ptr<TFileDialog> SaveDialog1;
    QGroupBox* GroupBox3 = nullptr;
    QPushButton* Button5 = nullptr; // Save
    QLabel* Label3 = nullptr;       // "PC:"
    QLabel* Label4 = nullptr;       // the step count
    QPushButton* Button6 = nullptr; // Load
    TStringGrid* StringGrid1 = nullptr;
    std::unique_ptr<TFileDialog> OpenDialog1;
    QPushButton* Button8 = nullptr; // Clear
    QPushButton* Button7 = nullptr; // ASM / HEX

    // The short confirmation over the grid's lower edge; made when first shown.
    FeedbackNote* Feedback = nullptr;

    // The values all reactions share for the whole run.
    SharedValues Values;

    // Reactions.
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormClose(QObject* Sender);
    void Button_OpenClick(QObject* Sender);
    void Button_SettingsClick(QObject* Sender);
    void ComPortOpen(QObject* Sender);
    void ComPortClose(QObject* Sender);
    void ComPortRxChar(QObject* Sender, int Count);
    void Button1Click(QObject* Sender);
    void Button2Click(QObject* Sender);
    void Button3Click(QObject* Sender);
    void Button4Click(QObject* Sender);
    void Button5Click(QObject* Sender);
    void Button6Click(QObject* Sender);
    void StringGrid1Click(QObject* Sender);
    void Button7Click(QObject* Sender);
    void Button8Click(QObject* Sender);

    // The grid shows the program in memory in the given form; returns the steps it shows.
    int FillStepGrid(CodeForm form);
    // The form the Code column is in: the ASM/HEX caption names the other one, which a click
    // brings.
    CodeForm ShownCodeForm() const;

    // Load with the file already chosen: the same steps, messages and limits.
    void LoadProgramFile(const QString& fileName);
    // The program file named at start, loaded as a reaction of its own once the window's loop
    // runs, so that a failure shows over the window.
    void LoadAtStart(const QString& fileName);

    // A link command has started and not yet made its last step.
    bool LinkCommandRunning() const { return m_commandRunning; }

    // One step for a transfer: Open when the port is closed, Connect unless linked, then Read
    // (or Write, with its check when that is on), each through the buttons' own reactions. It
    // stops at the first step that fails, with that step's own message.
    void ReadInOneStep();
    void WriteInOneStep();

    // The one way the program changes: ProgramImage, HexImage, the grid and "PC:" show it, as one
    // step that undo takes back. RxCount is each caller's to set.
    void ReplaceProgram(const QByteArray& program, ProgramOrigin origin);
    // Undo and redo of those steps, and where the program in view stands besides the window.
    ProgramHistory& History() { return *m_history; }

    // A close by a stop signal: like the close box's, but it asks nothing, and whatever box or
    // dialog is open is answered as its default button would be, so that the close goes on
    // without a person.
    void CloseForSignal();

    // The file the window keeps its own settings in beside terminal.ini (the editor's size and
    // place); empty where the settings folder must not be used.
    QString UserSettingsFile() const;

    // A confirmation that needs no click: the note over the grid, and a line in the journal.
    void ShowFeedback(const QString& text);
    // The same for a file the program was loaded from or stored in: "what: file"; the grid's
    // tooltip then names that file.
    void NoteFile(const QString& what, const QString& fileName);
    // Every line the journal of the line keeps, its notes among them.
    QString LineJournalText() const;

    // Sets a value label's text as plain text; the label grows to the right to fit it.
    static void SetLabelText(QLabel* label, const QString& text);

signals:
    // A link command has made its last step and the window shows the state it left.
    void LinkCommandEnded();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildDesign();
    template <typename Reaction> void bindClick(QPushButton* button, Reaction reaction);
    // Runs a reaction through the application object's guard; a close asked for while a reaction
    // runs (a box, a dialog) or a link command has not ended is carried out once both are done.
    template <typename F> void react(F&& reaction);
    // Starts one link command and returns to the event loop; no other link command, Open/Close
    // or Settings can start until it has ended. then, when given, is the reaction's last step:
    // it runs once the command has made its own, before the window shows the state it left.
    void runLinkCommand(void (LinkCommands::*command)(), std::function<void()> then = {});
    void linkCommandEnded();
    void transferInOneStep(void (TForm1::*transfer)(QObject*), QPushButton* button);
    // The state-bearing buttons as the window state says, all held while a command runs.
    void showLinkState();
    // The line runs XON/XOFF flow control: bytes 0x11 and 0x13 are the line's, not data.
    bool lineRunsXonXoff() const;
    // Save's steps; true once the program stands in the chosen file.
    bool saveProgram();
    // Whether the window may close with the program it shows; asks where it exists nowhere else.
    bool programMayGo();

    // LinkWindow
    void ShowNotice(Notice notice) override;
    void SetLinkButtons(bool linked) override;
    void SetVersionLabel(const QString& text) override;
    void SetStepCountLabel(const QString& text) override;
    void ShowProgram() override;
    void TakeProgram(const QByteArray& program) override;
    void CheckWritten(const QByteArray& written, const QByteArray& readBack) override;

    void loadPortSettings();
    // The open port failed by itself: once its device has gone and come back, it is opened
    // again. A port the user opens, closes or changes meanwhile is left to the user.
    void watchLostPort();
    void lookForLostPort();
    void forgetLostPort();

    QString m_settingsFolder;
    QString m_settingsRefusal;
    std::unique_ptr<PortSettingsFile> FIni;
    bool FInitFlag = false;
    std::unique_ptr<LinkCommands> m_link;
    std::unique_ptr<ProgramHistory> m_history;
    std::unique_ptr<WindowActions> m_actions;
    bool m_tearingDown = false;
    bool m_closeUnasked = false;
    CloseRequests m_close{[this] { close(); }};
    enum class LinkState { PortClosed, PortOpen, Linked };
    LinkState m_linkState = LinkState::PortClosed;
    bool m_commandRunning = false;
    std::function<void()> m_afterCommand;
    // The next step of a one-step transfer, started once the command running has ended.
    std::function<void()> m_nextCommand;
    // The busy pointer while a link command waits for the calculator.
    std::optional<BusyCursor> m_busy;
    bool m_readTookProgram = false;
    // A checked Write found the calculator's program equal to the one written.
    bool m_writeChecked = false;
    bool m_closeWhenEnded = false;
    // The port that failed by itself, and whether its device has been seen gone since.
    QString m_lostPort;
    bool m_lostPortGone = false;
    QTimer* m_portWatch = nullptr; // made when a port is first lost
};
