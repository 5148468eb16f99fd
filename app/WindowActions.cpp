/*
 * Gives an existing main window its context menu, keys, file drops and the side windows for
 * journal and help. Entries made by addGridAction run through m_react; those that put the program
 * out first get a copy from textProgram, which refuses one that is too large. Text from the
 * clipboard or a dropped listing goes through takeListing, which replaces the program only after
 * the text has assembled. The noted source and the edited text are each stored with the program
 * they belong to and count only while the program in view equals it.
 */
#include "app/WindowActions.h"

#include "app/Application.h"
#include "app/CommanderSettings.h"
#include "app/LineJournalWindow.h"
#include "app/ListingPrint.h"
#include "app/ProgramEditor.h"
#include "app/ProgramHistory.h"
#include "app/TFileDialog.h"
#include "app/TForm1.h"
#include "app/TStringGrid.h"
#include "link/LineJournal.h"
#include "link/LinkCommands.h"
#include "program/Assembler.h"
#include "program/Exception.h"
#include "program/HexCodec.h"
#include "program/Listing.h"
#include "program/ListingText.h"
#include "program/PrintableBytes.h"
#include "program/ProgramSize.h"
#include "storage/FileCauses.h"
#include "storage/ProgramFiles.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString ListingFilter = QStringLiteral("Textdateien | *.txt");
const QString PdfFilter = QStringLiteral("PDF-Dateien | *.pdf");
// Even a listing with long comments on each of its steps stays far below this.
constexpr qint64 ListingReadLimit = 1 << 20;

// The kind of file a drop brings, by its name.
enum class DroppedKind { Program, Listing, Other };

// Goes by the last suffix, in any letter case, without opening the file: "A.KVU" is a program,
// "a.kvu.txt" a listing. An address that is not a local file is Other whatever its name.
DroppedKind kindOf(const QUrl& url) {
    if (!url.isLocalFile())
        return DroppedKind::Other;
    const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
    if (suffix == QLatin1String("kvu"))
        return DroppedKind::Program;
    if (suffix == QLatin1String("txt"))
        return DroppedKind::Listing;
    return DroppedKind::Other;
}

// One program file or listing is taken; several local files are let through to be refused
// with a word; anything else the window does not take at all.
bool takesDrop(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    // The kinds are not looked at here: two local pictures pass too, and DropFiles then answers
    // with its notice.
    if (urls.size() > 1)
        return std::all_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); });
    return urls.size() == 1 && kindOf(urls.first()) != DroppedKind::Other;
}

// The selection has one index per cell, so a step with several selected cells comes up several
// times. Sorting comes first because std::unique drops only neighbours: rows 3, 2, 3 become 2, 3.
// Table rows count from 0, as steps do.
QList<int> selectedSteps(const TStringGrid& grid) {
    QList<int> steps;
    for (const QModelIndex& cell : grid.selectionModel()->selectedIndexes())
        steps << cell.row();
    std::sort(steps.begin(), steps.end());
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    return steps;
}

} // namespace

// The order in which actions are added to the grid is their order in the context menu and in the
// help text. The form's grid, buttons, port, history and settings file name are used here, so they
// must exist before this object is made.
WindowActions::WindowActions(TForm1& form, LinkWindow& window, React react)
    : m_form(form), m_window(window), m_react(std::move(react)),
      m_listingDialog(std::make_unique<TFileDialog>(TFileDialog::SaveKind, QStringLiteral("txt"))),
      m_pdfDialog(std::make_unique<TFileDialog>(TFileDialog::SaveKind, QStringLiteral("pdf"))) {
    ReadAction =
        addGridAction(QStringLiteral("Vom Rechner lesen"), &WindowActions::ReadFromCalculator);
    ReadAction->setShortcut(Qt::Key_F5);
    WriteAction =
        addGridAction(QStringLiteral("Zum Rechner schreiben"), &WindowActions::WriteToCalculator);
    WriteAction->setShortcut(Qt::Key_F6);
    auto* afterTransfers = new QAction(this);
    afterTransfers->setSeparator(true);
    m_form.StringGrid1->addAction(afterTransfers);
    QUndoStack& steps = m_form.History().Stack();
    UndoAction = addGridAction(QStringLiteral("Rückgängig"), &WindowActions::UndoProgram);
    UndoAction->setShortcut(Qt::CTRL | Qt::Key_Z);
    // The stack reports only changes, so the starting state has to be set by hand; the same goes
    // for the redo action.
    UndoAction->setEnabled(false);
    connect(&steps, &QUndoStack::canUndoChanged, UndoAction, &QAction::setEnabled);
    RedoAction = addGridAction(QStringLiteral("Wiederholen"), &WindowActions::RedoProgram);
    RedoAction->setShortcuts({Qt::CTRL | Qt::SHIFT | Qt::Key_Z, Qt::CTRL | Qt::Key_Y});
    RedoAction->setEnabled(false);
    connect(&steps, &QUndoStack::canRedoChanged, RedoAction, &QAction::setEnabled);
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    m_form.StringGrid1->addAction(separator);

    CopyAction = addGridAction(QStringLiteral("Listing kopieren"), &WindowActions::CopyListing);
    CopyAction->setShortcut(QKeySequence::Copy);
    CopyLabelsAction = addGridAction(QStringLiteral("Listing mit Sprungzielen kopieren"),
                                     &WindowActions::CopyListingWithLabels);
    PasteAction = addGridAction(QStringLiteral("Listing einfügen"), &WindowActions::PasteListing);
    PasteAction->setShortcut(QKeySequence::Paste);
    SaveListingAction =
        addGridAction(QStringLiteral("Listing speichern unter..."), &WindowActions::SaveListingAs);
    PrintAction = addGridAction(QStringLiteral("Drucken..."), &WindowActions::PrintListing);
    PrintAction->setShortcut(QKeySequence::Print);
    SavePdfAction =
        addGridAction(QStringLiteral("Als PDF speichern..."), &WindowActions::SavePdfAs);
    EditAction = addGridAction(QStringLiteral("Bearbeiten..."), &WindowActions::EditProgram);
    EditAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // From the port's open on, whether the journal's window is shown or not. Opening it starts
    // no dialog, so a link command running meanwhile need not end first: its bytes show as they
    // go.
    m_journal = new LineJournal(*m_form.ComPort, &m_form);
    auto* beforeJournal = new QAction(this);
    beforeJournal->setSeparator(true);
    m_form.StringGrid1->addAction(beforeJournal);
    // Built by hand because addGridAction would send the trigger through m_react.
    JournalAction = new QAction(QStringLiteral("Leitungsprotokoll..."), this);
    JournalAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    JournalAction->setShortcutContext(Qt::WindowShortcut);
    connect(JournalAction, &QAction::triggered, this,
            [this] { TApplication::Guard([this] { ShowJournal(); }); });
    m_form.StringGrid1->addAction(JournalAction);
    CheckWritesAction = new QAction(QStringLiteral("Schreiben und prüfen"), this);
    CheckWritesAction->setCheckable(true);
    // Set before the connection below, so that loading the stored value does not write it back to
    // the file.
    CheckWritesAction->setChecked(CommanderSettings::CheckWrites(m_form.UserSettingsFile()));
    connect(CheckWritesAction, &QAction::toggled, this,
            [this](bool on) { CommanderSettings::SetCheckWrites(m_form.UserSettingsFile(), on); });
    m_form.StringGrid1->addAction(CheckWritesAction);
    auto* beforeRecent = new QAction(this);
    beforeRecent->setSeparator(true);
    m_form.StringGrid1->addAction(beforeRecent);
    RecentAction = new QAction(QStringLiteral("Zuletzt geöffnet"), this);
    auto* recent = new QMenu(&m_form);
    RecentAction->setMenu(recent);
    connect(recent, &QMenu::aboutToShow, this, [this, recent] {
        // The menu is filled anew each time it opens, so it shows the files that exist at that
        // moment. Clearing it also deletes the old entries and with them their connections.
        recent->clear();
        const QStringList files = RecentFiles();
        for (const QString& file : files) {
            QAction* entry = recent->addAction(QDir::toNativeSeparators(file));
            connect(entry, &QAction::triggered, this,
                    [this, file] { m_react([this, file] { m_form.LoadProgramFile(file); }); });
        }
        // A disabled entry stands in for an empty list, so that the submenu still has something to
        // show.
        if (files.isEmpty())
            recent->addAction(QStringLiteral("(keine)"))->setEnabled(false);
    });
    m_form.StringGrid1->addAction(RecentAction);
    HelpAction = new QAction(QStringLiteral("Tasten und Menü..."), this);
    HelpAction->setShortcut(Qt::Key_F1);
    HelpAction->setShortcutContext(Qt::WindowShortcut);
    connect(HelpAction, &QAction::triggered, this, &WindowActions::ShowHelp);
    m_form.StringGrid1->addAction(HelpAction);
    // With this policy the grid's own actions are its context menu, which is why each entry is
    // added to the grid.
    m_form.StringGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);

    // The keys do what the buttons do, through the buttons' own reactions; Ctrl+Q is a close
    // request like the window's close box.
    const auto key = [this](QKeyCombination keys, auto run) {
        auto* shortcut = new QShortcut(QKeySequence(keys), &m_form);
        connect(shortcut, &QShortcut::activated, this, run);
    };
    // click() does nothing on a disabled button, so the key is refused whenever the button is.
    key(Qt::CTRL | Qt::Key_O, [this] { m_form.Button6->click(); });
    key(Qt::CTRL | Qt::Key_S, [this] { m_form.Button5->click(); });
    key(Qt::CTRL | Qt::Key_Q, [this] { m_form.close(); });

    m_form.setAcceptDrops(true);
    // Lets eventFilter see the form's drag and drop events without the form having to handle them
    // itself.
    m_form.installEventFilter(this);
}

// Reads the settings file name from the form, so it must run while the form is still usable.
WindowActions::~WindowActions() {
    // The main window goes with the journal open: its place is kept for the next run.
    if (m_journalWindow && m_journalWindow->isVisible())
        CommanderSettings::SetJournalGeometry(m_form.UserSettingsFile(),
                                              m_journalWindow->saveGeometry());
}

// The member function is called on this object at each trigger, inside m_react. The action belongs
// to this object, while the grid merely lists it; the caller adds shortcuts and the enabled state
// to the returned action.
QAction* WindowActions::addGridAction(const QString& text, void (WindowActions::*reaction)()) {
    auto* action = new QAction(text, this);
    // Active wherever the focus is in the window, not only on the grid.
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this,
            [this, reaction] { m_react([this, reaction] { (this->*reaction)(); }); });
    m_form.StringGrid1->addAction(action);
    return action;
}

void WindowActions::ReadFromCalculator() {
    m_form.ReadInOneStep();
}

void WindowActions::WriteToCalculator() {
    m_form.WriteInOneStep();
}

void WindowActions::UndoProgram() {
    m_form.History().Stack().undo();
}

void WindowActions::RedoProgram() {
    m_form.History().Stack().redo();
}

// Call this after the new program is in place, because the image is copied from the form here. No
// one has to clear the note later: noteFor compares bytes, so a changed program has no note, and
// one changed back has it again.
void WindowActions::NoteFileSource(const QString& fileName) {
    m_notedProgram = m_form.Values.ProgramImage;
    m_note = QDir::toNativeSeparators(fileName);
}

void WindowActions::NoteCalculatorSource(const QString& version) {
    m_notedProgram = m_form.Values.ProgramImage;
    // The version came from the line: shown so that no byte of it can disturb the page.
    m_note =
        QStringLiteral("from the calculator, version %1").arg(PrintableBytes(version.toLatin1()));
}

QString WindowActions::noteFor(const QByteArray& program) const {
    return program == m_notedProgram ? m_note : QString();
}

// False means that a notice has been shown and the output is untouched, so callers just return. A
// program of exactly MaxProgramBytes still passes.
bool WindowActions::textProgram(QByteArray* program) {
    // More than the calculator holds is no program of its own to list.
    if (m_form.Values.ProgramImage.size() > MaxProgramBytes) {
        m_window.ShowNotice(Notice::TooLarge);
        return false;
    }
    *program = m_form.Values.ProgramImage;
    return true;
}

// Copies the steps touched by the selection, or the whole listing when at most one cell is
// selected.
void WindowActions::CopyListing() {
    QByteArray program;
    if (!textProgram(&program))
        return;
    QByteArray text;
    const QList<int> steps = selectedSteps(*m_form.StringGrid1);
    // Cells are counted, not steps: one cell is taken as the mere cursor position, but two cells
    // of the same row copy just that step.
    if (m_form.StringGrid1->selectionModel()->selectedIndexes().size() <= 1) {
        text = listingOf(program);
    } else {
        for (const int step : steps) {
            // A step takes two bytes, so step 3 starts at byte 6. A program of 6 bytes ends with
            // step 2, and a selected step 3 is left out.
            if (2 * qsizetype(step) < program.size())
                text += ListingLine(step, program.mid(2 * qsizetype(step), 2)) + '\n';
        }
    }
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
}

void WindowActions::CopyListingWithLabels() {
    QByteArray program;
    if (!textProgram(&program))
        return;
    // Takes the whole program whatever is selected.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(NamedJumps(listingOf(program))));
}

void WindowActions::PasteListing() {
    const QString text = QGuiApplication::clipboard()->text();
    // As an editor would have stored it in a file for korvu asm.
    const QByteArray source = text.toUtf8();
    // The limit counts UTF-8 bytes, not characters, and is checked before any assembling: 1048576
    // bytes still pass, and a letter such as ü counts as two.
    if (source.size() > ListingReadLimit) {
        m_window.ShowNotice(Notice::TooLarge);
        return;
    }
    takeListing(source);
}

// Returns true only when the program in view was replaced. A line that cannot be read throws an
// exception with its place in the text; the other refusals show a notice. In all these cases the
// old program stays.
bool WindowActions::takeListing(const QByteArray& source) {
    const AsmResult result = Assemble(source);
    // The whole list is searched for a bad line first, so that one is reported even when a
    // diagnostic of another kind stands before it.
    for (const AsmDiagnostic& d : result.diagnostics) {
        if (d.fault == AsmFault::BadLine)
            throw Exception(LineColumnText(d));
    }
    if (!result.diagnostics.isEmpty() || result.program.size() > MaxProgramBytes) {
        m_window.ShowNotice(Notice::TooLarge);
        return false;
    }
    // Blanks and comments alone are no program to replace the one in view.
    if (result.program.isEmpty()) {
        m_window.ShowNotice(Notice::NoProgramInText);
        return false;
    }
    // The count is set before ReplaceProgram runs, as in EditProgram, so both already agree when
    // the new image goes in.
    m_form.Values.RxCount = quint16(result.program.size());
    m_form.ReplaceProgram(result.program, ProgramOrigin::Text);
    return true;
}

void WindowActions::SaveListingAs() {
    QByteArray program;
    if (!textProgram(&program))
        return;
    m_listingDialog->Filter = ListingFilter;
    if (!m_listingDialog->Execute(&m_form))
        return;
    // The file gets the text from listingOf, so a listing taken from the editor is saved as it was
    // written there. Marking the program as kept comes after this call, so an exception on saving
    // would leave the mark as it was.
    SafeFile::SaveFile(m_listingDialog->FileName, listingOf(program), FileKinds::RegularOnly);
    // The listing gives the same bytes back: the program is kept as a program file would keep
    // it.
    m_form.History().MarkKept();
    m_form.NoteFile(QStringLiteral("Listing gespeichert"), m_listingDialog->FileName);
}

void WindowActions::PrintListing() {
    QByteArray program;
    if (!textProgram(&program))
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Korvu program"));
    if (!TPrintDialog::Execute(printer, &m_form))
        return;
    // A system without a printer leaves the dialog with none chosen: the listing can still go
    // to a PDF.
    if (printer.printerName().isEmpty()) {
        m_window.ShowNotice(Notice::NoPrinter);
        return;
    }
    // The page is made from the program's bytes, not from listingOf, so text kept from the editor
    // does not show up in print. The source note is empty when the program has changed since it
    // was noted.
    PrintText(printer, ListingPage({noteFor(program), QDateTime::currentDateTime(), program}));
}

// Gives back the text last taken from the editor while the program is still the one stored with
// it, and a newly made listing otherwise. The test for empty text matters before the first edit:
// both members are empty then, and an empty program would match.
QByteArray WindowActions::listingOf(const QByteArray& program) const {
    if (!m_editedText.isEmpty() && program == m_editedProgram)
        return m_editedText;
    return ListingOf(program);
}

void WindowActions::EditProgram() {
    QByteArray program;
    if (!textProgram(&program))
        return;
    ProgramEditor editor(QString::fromUtf8(listingOf(program)), m_form.UserSettingsFile(), &m_form);
    // Cancel leaves the program, the count and the remembered text as they were.
    if (editor.exec() != QDialog::Accepted)
        return;
    m_form.Values.RxCount = quint16(editor.Program().size());
    m_form.ReplaceProgram(editor.Program(), ProgramOrigin::Text);
    // Program and text are stored as a pair for listingOf. Once the program in view differs, the
    // text is passed over; if the same bytes come back, it applies again.
    m_editedProgram = editor.Program();
    m_editedText = editor.TakenText();
}

// Unlike SaveListingAs, this does not mark the program as kept, since a PDF cannot be loaded back
// here.
void WindowActions::SavePdfAs() {
    QByteArray program;
    if (!textProgram(&program))
        return;
    m_pdfDialog->Filter = PdfFilter;
    if (!m_pdfDialog->Execute(&m_form))
        return;
    const QString page = ListingPage({noteFor(program), QDateTime::currentDateTime(), program});
    SafeFile::SaveFile(m_pdfDialog->FileName, PdfOf(page, QStringLiteral("Korvu program")),
                       FileKinds::RegularOnly);
    m_form.ShowFeedback(
        QStringLiteral("PDF gespeichert: %1").arg(QDir::toNativeSeparators(m_pdfDialog->FileName)));
}

void WindowActions::DropFiles(const QList<QUrl>& urls) {
    // takesDrop lets several local files through just so that this notice can be shown.
    if (urls.size() != 1) {
        m_window.ShowNotice(Notice::OneFileOnly);
        return;
    }
    const QString path = urls.first().toLocalFile();
    switch (kindOf(urls.first())) {
    case DroppedKind::Program:
        m_form.LoadProgramFile(path);
        return;
    case DroppedKind::Listing: {
        // Like a program file, a dropped listing is read only when it is a plain file: the
        // window must not wait on a pipe's writer.
        const ProgramFiles::Load file = ProgramFiles::LoadText(
            path, {ListingReadLimit, ListingReadLimit, FileKinds::RegularOnly, false});
        // A failed read throws with the error it met; any other outcome short of Loaded is
        // reported as too large.
        if (file.outcome == ProgramFiles::Outcome::Failed)
            throw InOutError(file.error);
        if (file.outcome != ProgramFiles::Outcome::Loaded) {
            m_window.ShowNotice(Notice::TooLarge);
            return;
        }
        // The source is noted only after the program was replaced, since NoteFileSource copies the
        // image then in view. A refused listing leaves the earlier note in place.
        if (takeListing(file.bytes))
            NoteFileSource(path);
        return;
    }
    // takesDrop already turns away a single file of this kind, so a drop does not get here.
    case DroppedKind::Other:
        return;
    }
}

// The window is made on the first call and kept; later calls bring the same one to the front, at
// the place where it was left.
void WindowActions::ShowJournal() {
    if (!m_journalWindow) {
        m_journalWindow = new LineJournalWindow(*m_journal, m_react, &m_form);
        // Its place is kept whenever it is closed, and when the main window goes with it open.
        m_journalWindow->installEventFilter(this);
        const QByteArray kept = CommanderSettings::JournalGeometry(m_form.UserSettingsFile());
        // A first run has no stored geometry, and restoreGeometry returns false for data it cannot
        // use; both end with a place next to the main window.
        if (kept.isEmpty() || !m_journalWindow->restoreGeometry(kept))
            placeBeside(*m_journalWindow);
        m_journalWindow->KeepSize();
    }
    m_journalWindow->show();
    m_journalWindow->raise();
    m_journalWindow->activateWindow();
}

// The absolute path makes one file count as one entry however it was named. Removing before
// prepending moves a known file to the front: a, b, c with c opened again becomes c, a, b.
void WindowActions::NoteRecentFile(const QString& fileName) {
    const QString file = QFileInfo(fileName).absoluteFilePath();
    QStringList files = CommanderSettings::RecentFiles(m_form.UserSettingsFile());
    files.removeAll(file);
    files.prepend(file);
    CommanderSettings::SetRecentFiles(m_form.UserSettingsFile(), files);
}

// Drops entries that no longer name an existing file. The settings are written only if something
// was dropped, so opening the menu does not normally touch them.
QStringList WindowActions::RecentFiles() {
    const QStringList kept = CommanderSettings::RecentFiles(m_form.UserSettingsFile());
    QStringList files;
    for (const QString& file : kept) {
        if (QFileInfo(file).isFile())
            files << file;
    }
    if (files != kept)
        CommanderSettings::SetRecentFiles(m_form.UserSettingsFile(), files);
    return files;
}

// The window and its text are made once, so a shortcut changed after the first call would not show
// up in it.
void WindowActions::ShowHelp() {
    if (!m_helpWindow) {
        m_helpWindow = new QWidget(&m_form, Qt::Window);
        m_helpWindow->setObjectName(QStringLiteral("Help"));
        m_helpWindow->setWindowTitle(QStringLiteral("Tasten und Menü"));
        auto* text = new QPlainTextEdit(m_helpWindow);
        text->setReadOnly(true);
        // helpText lines up its columns with blanks, which works only in a fixed-width font and
        // without line wrapping.
        text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        text->setLineWrapMode(QPlainTextEdit::NoWrap);
        text->setPlainText(helpText());
        auto* layout = new QVBoxLayout(m_helpWindow);
        layout->addWidget(text);
        auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), m_helpWindow);
        connect(close, &QShortcut::activated, m_helpWindow, &QWidget::close);
        const QFontMetrics metrics(text->font());
        // Room for 100 characters across and 34 lines down in that font.
        m_helpWindow->resize(metrics.horizontalAdvance(QString(100, u'n')),
                             34 * metrics.lineSpacing());
    }
    m_helpWindow->show();
    m_helpWindow->raise();
    m_helpWindow->activateWindow();
}

// The menu part is read from the grid's actions, so a new action appears by itself with its keys.
// The table of keys and the text about the buttons are written by hand and must be kept in step
// with the constructor.
QString WindowActions::helpText() const {
    const auto keys = [](const QAction* action) {
        QStringList texts;
        for (const QKeySequence& key : action->shortcuts())
            texts << key.toString(QKeySequence::NativeText);
        return texts.join(QStringLiteral(", "));
    };
    // The keys stand in a column as wide as the widest, in a fixed-width font.
    QList<std::pair<QString, QString>> menu;
    for (const QAction* action : m_form.StringGrid1->actions()) {
        if (!action->isSeparator())
            menu.append({keys(action), action->text()});
    }
    const QList<std::pair<QString, QString>> buttons{
        {QStringLiteral("F5"), QStringLiteral("Vom Rechner lesen: Open (wo zu), Connect, Read")},
        {QStringLiteral("F6"),
         QStringLiteral("Zum Rechner schreiben: Open (wo zu), Connect, Write, Prüfung")},
        {QStringLiteral("Strg+O"), QStringLiteral("Load: Programm aus einer Datei laden")},
        {QStringLiteral("Strg+S"), QStringLiteral("Save: Programm in eine Datei speichern")},
        {QStringLiteral("Strg+Q"), QStringLiteral("Fenster schließen")},
        {QStringLiteral("F1"), QStringLiteral("diese Hilfe")},
        {QStringLiteral("Tab"), QStringLiteral("zum nächsten Knopf")},
        {QStringLiteral("Leertaste"), QStringLiteral("drückt den Knopf mit dem Fokus")},
    };
    qsizetype width = 0;
    // Both tables are measured together, so their second columns start at the same place.
    for (const auto& rows : {buttons, menu}) {
        for (const auto& row : rows)
            width = std::max(width, row.first.size());
    }
    const auto lines = [width](const QList<std::pair<QString, QString>>& rows) {
        QString block;
        // A negative field width aligns to the left: with a width of 12, "F5" is followed by ten
        // blanks of padding. The cast is there because arg() takes an int.
        for (const auto& [key, what] : rows)
            block += QStringLiteral("  %1  %2\n").arg(key, -int(width)).arg(what);
        return block;
    };
    QString text = QStringLiteral("Tasten\n") + lines(buttons);
    text += QStringLiteral("\nMenü der Programmschritte (rechte Maustaste)\n") + lines(menu);
    text +=
        QStringLiteral("\nKnöpfe\n"
                       "  Settings    Port, Baudrate und Flusssteuerung\n"
                       "  Open/Close  Port öffnen oder schließen\n"
                       "  Connect     Verbindung zum Korvu; zeigt seine Version bei \"Vers.:\"\n"
                       "  Read        Programm vom Korvu lesen\n"
                       "  Write       Programm zum Korvu schreiben\n"
                       "  Disconnect  Verbindung beenden\n"
                       "  Save, Load  Programmdatei (.kvu) speichern, laden\n"
                       "  Clear       100 leere Schritte (Strg+Z nimmt es zurück)\n"
                       "  ASM/HEX     Codes als Mnemonics oder hexadezimal\n"
                       "\nWas über die Leitung ging: Leitungsprotokoll (Strg+L).\n"
                       "Mehr: man korvu-commander\n");
    return text;
}

// All rectangles here include the window frame, which is taken off again just before the resize.
// If the form has no screen, the window stays where it is.
void WindowActions::placeBeside(QWidget& window) const {
    // Beside the main window where the screen has room, narrowed to that room if need be; below
    // or above it on a small screen; never over its controls where the screen allows that.
    constexpr int Gap = 8, LeastWidth = 320, LeastHeight = 160;
    const QRect main = m_form.frameGeometry();
    const QScreen* screen = m_form.screen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    // The frame the window manager adds around the journal, as around the main window.
    const QSize frame = main.size() - m_form.geometry().size();
    const QSize wanted = window.size() + frame;
    // The free widths and heights leave out the gap and can be negative. With a screen ending at x
    // = 1919 and the main window at 1199, 712 pixels are free on the right.
    const int right = free.right() - main.right() - Gap;
    const int left = main.left() - free.left() - Gap;
    const int below = free.bottom() - main.bottom() - Gap;
    const int above = main.top() - free.top() - Gap;
    QRect place;
    if (qMax(right, left) >= LeastWidth) {
        const int width = qMin(wanted.width(), qMax(right, left));
        // QRect::right() is the last column inside, hence the + 1. In the example above x is 1208,
        // and a wanted width of 800 is cut to 712, which ends exactly at 1919. With equal room on
        // both sides the right one is taken.
        const int x = right >= left ? main.right() + 1 + Gap : main.left() - Gap - width;
        place = QRect(x, main.top(), width, qMin(wanted.height(), free.height()));
    } else if (qMax(below, above) >= LeastHeight) {
        const int height = qMin(wanted.height(), qMax(below, above));
        const int y = below >= above ? main.bottom() + 1 + Gap : main.top() - Gap - height;
        place = QRect(main.left(), y, qMin(wanted.width(), free.width()), height);
    } else {
        // Neither direction offers the least size, so the window keeps its wanted size and may
        // cover the main window after the shifts below.
        place = QRect(main.right() + 1 + Gap, main.top(), wanted.width(), wanted.height());
    }
    // The bottom is corrected first and the top last, so if the window is taller than the screen
    // its title bar stays in view.
    if (place.bottom() > free.bottom())
        place.moveBottom(free.bottom());
    if (place.top() < free.top())
        place.moveTop(free.top());
    // resize() takes the size without the frame, while move() places the frame's corner.
    window.resize(place.size() - frame);
    window.move(place.topLeft());
}

// Returning true ends the handling of an event here; false lets it go on to the watched object.
bool WindowActions::eventFilter(QObject* watched, QEvent* event) {
    // Closing a window hides it, so this one event covers the close box as well as a call to
    // hide(). The event is passed on, since the window must still react to it.
    if (watched == m_journalWindow && (event->type() == QEvent::Hide)) {
        CommanderSettings::SetJournalGeometry(m_form.UserSettingsFile(),
                                              m_journalWindow->saveGeometry());
        return false;
    }
    if (watched != &m_form)
        return false;
    if (event->type() == QEvent::DragEnter) {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        if (takesDrop(drag->mimeData()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        // Accepted or refused, the form itself does not see the event.
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        // The data is tested again with the same rule as on entering, so the two answers cannot
        // differ for the same data.
        if (!takesDrop(drop->mimeData())) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // After the drop has ended, so that a box or a notice does not hold up the program the
        // files came from.
        const QList<QUrl> urls = drop->mimeData()->urls();
        // With this object as the timer's context, the call is dropped if the object is gone
        // before it fires.
        QTimer::singleShot(0, this, [this, urls] { m_react([this, urls] { DropFiles(urls); }); });
        return true;
    }
    return false;
}
