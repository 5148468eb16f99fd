#pragma once

#include "CloseRequests.h"
#include "LinkCommands.h"
#include "SharedValues.h"
#include "StepGrid.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;
class TComPort;
class TFileDialog;
class PortSettingsFile;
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

    // The session ends (a stop signal): a close request, and whatever box or dialog is open is
    // answered as its default button would be, so the close goes on without a person.
    void CloseForTheEnd();

    // Sets a value label's text as plain text; the label grows to the right to fit it.
    static void SetLabelText(QLabel* label, const QString& text);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildDesign();
    template <typename Reaction> void bindClick(QPushButton* button, Reaction reaction);
    // Runs a reaction through the application object's guard; a close asked for while a reaction
    // runs (a command's wait) is carried out once the outermost reaction is done.
    template <typename F> void react(F&& reaction);
    // A reaction a person starts (a click, a key, a menu action, a drop). While a link command
    // waits it is held and runs once the command has ended: a dialog or box opened inside the
    // wait would hold the command up, and the calculator would give up on a program half sent.
    void reactToPerson(std::function<void()> reaction);
    void runHeldReactions();
    // Runs one link command; no other link command, Open/Close or Settings can start until it
    // has ended, and the window then shows the state it left.
    template <typename F> void runLinkCommand(F&& command);
    // The state-bearing buttons as the window state says, all held while a command runs.
    void showLinkState();
    // The line runs XON/XOFF flow control: bytes 0x11 and 0x13 are the line's, not data.
    bool lineRunsXonXoff() const;

    // LinkWindow
    void ShowNotice(Notice notice) override;
    void SetLinkButtons(bool linked) override;
    void SetVersionLabel(const QString& text) override;
    void SetStepCountLabel(const QString& text) override;
    void ShowProgram() override;

    void loadPortSettings();

    QString m_settingsFolder;
    QString m_settingsRefusal;
    std::unique_ptr<PortSettingsFile> FIni;
    bool FInitFlag = false;
    std::unique_ptr<LinkCommands> m_link;
    std::unique_ptr<WindowActions> m_actions;
    bool m_tearingDown = false;
    CloseRequests m_close{[this] { close(); }};
    enum class LinkState { PortClosed, PortOpen, Linked };
    LinkState m_linkState = LinkState::PortClosed;
    bool m_commandRunning = false;
    QList<std::function<void()>> m_heldReactions;
};
