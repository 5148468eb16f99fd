#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class LineJournal;
class LineJournalWindow;
class LinkWindow;
class QAction;
class TFileDialog;
class TForm1;

// The window's actions beyond its buttons: undo and redo of the program's changes, the program
// as a listing on the clipboard, in a text file and on paper (the grid's context menu and their
// keys), files dropped on the window, and the keys for Load, Save and closing.
class WindowActions : public QObject {
    Q_OBJECT
public:
    // Runs a reaction the way the window runs its own: through the application object's guard.
    using React = std::function<void(const std::function<void()>&)>;

    WindowActions(TForm1& form, LinkWindow& window, React react);
    ~WindowActions() override;

    QAction* ReadAction = nullptr;        // "Vom Rechner lesen", F5: Open, Connect, Read
    QAction* WriteAction = nullptr;       // "Zum Rechner schreiben", F6: Open, Connect, Write
    QAction* UndoAction = nullptr;        // "Rückgängig", Ctrl+Z
    QAction* RedoAction = nullptr;        // "Wiederholen", Ctrl+Shift+Z and Ctrl+Y
    QAction* CopyAction = nullptr;        // "Listing kopieren", Ctrl+C
    QAction* CopyLabelsAction = nullptr;  // "Listing mit Sprungzielen kopieren"
    QAction* PasteAction = nullptr;       // "Listing einfügen", Ctrl+V
    QAction* SaveListingAction = nullptr; // "Listing speichern unter..."
    QAction* PrintAction = nullptr;       // "Drucken...", Ctrl+P
    QAction* SavePdfAction = nullptr;     // "Als PDF speichern..."
    QAction* EditAction = nullptr;        // "Bearbeiten...", Ctrl+E
    QAction* JournalAction = nullptr;     // "Leitungsprotokoll...", Ctrl+L
    // "Schreiben und prüfen": ticked, each Write is read back and compared; kept in
    // korvu-commander.conf.
    QAction* CheckWritesAction = nullptr;
    // "Zuletzt geöffnet": a submenu of the last program files loaded or saved; files that no
    // longer exist are dropped when it opens.
    QAction* RecentAction = nullptr;
    // "Tasten und Menü...", F1: every key and menu entry in a window of its own.
    QAction* HelpAction = nullptr;

    // Where the program in memory came from, for the printed page. A note holds as long as the
    // program stays as it was when noted.
    void NoteFileSource(const QString& fileName);
    void NoteCalculatorSource(const QString& version);

    void ReadFromCalculator();
    void WriteToCalculator();
    void UndoProgram();
    void RedoProgram();
    // The selected steps, or the whole program when no more than one cell is selected.
    void CopyListing();
    // The whole program, every step a jump goes to named and the jumps by name.
    void CopyListingWithLabels();
    // A listing assembled as korvu asm does becomes the program as a Load makes it; a text
    // without a step changes nothing.
    void PasteListing();
    void SaveListingAs();
    void PrintListing();
    // The printed page as a PDF file, chosen in the window's own file dialog.
    void SavePdfAs();
    // The program as its listing in the editor; what it takes becomes the program.
    void EditProgram();
    // One program file or listing; more are refused.
    void DropFiles(const QList<QUrl>& urls);
    // The journal of the line in its own window, not modal; made when first asked for.
    void ShowJournal();
    LineJournal& Journal() { return *m_journal; }
    // A program file was loaded or saved: it heads "Zuletzt geöffnet".
    void NoteRecentFile(const QString& fileName);
    // The recent files that still exist, newest first; the others are dropped from the list.
    QStringList RecentFiles();
    // "Tasten und Menü": made when first asked for.
    void ShowHelp();
    QWidget* HelpWindow() const { return m_helpWindow; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* addGridAction(const QString& text, void (WindowActions::*reaction)());
    // The program the text actions work on; empty with the notice shown when the calculator
    // could not hold it.
    bool textProgram(QByteArray* program);
    bool takeListing(const QByteArray& source);
    QString noteFor(const QByteArray& program) const;
    QString helpText() const;
    // Puts a window of the tool's own beside the main window, not over it.
    void placeBeside(QWidget& window) const;
    // The program's listing: the text it was edited as, comments and all, while the program is
    // still what that text made; else the listing korvu list prints.
    QByteArray listingOf(const QByteArray& program) const;

    TForm1& m_form;
    LinkWindow& m_window;
    React m_react;
    std::unique_ptr<TFileDialog> m_listingDialog;
    std::unique_ptr<TFileDialog> m_pdfDialog;
    LineJournal* m_journal = nullptr;
    LineJournalWindow* m_journalWindow = nullptr;
    QWidget* m_helpWindow = nullptr;
    QByteArray m_notedProgram;
    QString m_note;
    QByteArray m_editedProgram;
    QByteArray m_editedText;
};
