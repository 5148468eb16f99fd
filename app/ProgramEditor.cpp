/*
 * Runs the editing dialog around one loop: each change of the text calls check(), which assembles
 * the whole text anew and stores the result, the moved jumps and whether the text can be taken.
 * showFault() picks its message from that stored state, so it follows check(), and it also runs
 * alone when the cursor moves. Buttons that rewrite the text edit the document and let the same
 * signal renew the state. Leaving without taking the text goes through leaves(), which asks about
 * changes; closing by either way ends in done().
 */
#include "app/ProgramEditor.h"

#include "app/CommanderSettings.h"
#include "app/ListingEdit.h"
#include "app/ListingHighlighter.h"
#include "app/MessageBoxes.h"
#include "app/NoticeTexts.h"
#include "app/ProgramQuestions.h"
#include "program/ProgramCheck.h"
#include "program/ProgramSize.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// The list names this many entries; a longer one ends with their count.
constexpr int ListedFindings = 100;

// The line, counted from 1, travels in the item's user data, where the click handler of the list
// finds it.
QListWidgetItem* findingItem(int line, const QString& text) {
    auto* item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, line);
    return item;
}

QTextEdit::ExtraSelection lineMark(QTextDocument* document, int line, const QColor& colour) {
    QTextEdit::ExtraSelection mark;
    // Blocks count from 0 and lines from 1, hence the 1 taken off. The cursor selects nothing; the
    // full-width property below is what colours the whole line.
    mark.cursor = QTextCursor(document->findBlockByNumber(line - 1));
    mark.format.setBackground(colour);
    mark.format.setProperty(QTextFormat::FullWidthSelection, true);
    return mark;
}

} // namespace

// The text as opened is kept in two forms: as text, to tell whether anything was changed, and
// assembled, as the state that check() measures moved jumps against.
ProgramEditor::ProgramEditor(const QString& text, const QString& settingsFile, QWidget* parent)
    : QDialog(parent), m_settingsFile(settingsFile), m_initialText(text),
      m_initial(Assemble(text.toUtf8())) {
    setWindowTitle(QStringLiteral("Programm bearbeiten"));
    setObjectName(QStringLiteral("ProgramEditor"));
    Edit = new ListingEdit(this);
    new ListingHighlighter(Edit->document());
    Fault = new QLabel(this);
    // Plain text, so that characters such as "<" in a message are shown and not read as markup.
    Fault->setTextFormat(Qt::PlainText);
    Fault->setWordWrap(true);
    Fault->setTextInteractionFlags(Qt::TextSelectableByMouse);
    KeepTarget = new QPushButton(QStringLiteral("Altes Ziel behalten"), this);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
    // this one.
    KeepTarget->setAutoDefault(false);
    KeepTarget->hide();
    Findings = new QListWidget(this);
    Findings->setMaximumHeight(QFontMetrics(Findings->font()).lineSpacing() * 5 + 8);
    Findings->hide();
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The action role makes the button send only its click: it neither accepts nor rejects the
    // dialog.
    NameJumps =
        Buttons->addButton(QStringLiteral("Sprungziele benennen"), QDialogButtonBox::ActionRole);
    NameJumps->setAutoDefault(false);
    NameJumps->setToolTip(
        QStringLiteral("GOTO und GOSUB springen zu Namen statt zu Nummern (s03:)"));
    const QKeySequence takeKeys(Qt::CTRL | Qt::Key_Return);
    Buttons->button(QDialogButtonBox::Ok)->setToolTip(takeKeys.toString(QKeySequence::NativeText));
    auto* faultRow = new QHBoxLayout;
    faultRow->addWidget(Fault, 1);
    faultRow->addWidget(KeepTarget);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Edit, 1);
    layout->addLayout(faultRow);
    layout->addWidget(Findings);
    layout->addWidget(Buttons);

    connect(Buttons, &QDialogButtonBox::accepted, this, &ProgramEditor::take);
    connect(Buttons, &QDialogButtonBox::rejected, this, &ProgramEditor::cancel);
    connect(NameJumps, &QPushButton::clicked, this, &ProgramEditor::nameJumps);
    connect(KeepTarget, &QPushButton::clicked, this, &ProgramEditor::keepTarget);
    connect(Edit, &ListingEdit::takeAsked, this, &ProgramEditor::take);
    connect(Edit, &ListingEdit::tooLarge, this, &ProgramEditor::showTooLarge);
    auto* takeKey = new QShortcut(takeKeys, this);
    connect(takeKey, &QShortcut::activated, this, &ProgramEditor::take);
    connect(Edit, &QPlainTextEdit::textChanged, this, &ProgramEditor::check);
    connect(Edit, &QPlainTextEdit::cursorPositionChanged, this, &ProgramEditor::showFault);
    connect(Findings, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const QTextBlock block =
            Edit->document()->findBlockByNumber(item->data(Qt::UserRole).toInt() - 1);
        // A number outside the document gives an invalid block and the cursor stays. The closing
        // "... in all" entry relies on this: it carries no line, which reads as 0 and asks for
        // block -1.
        if (block.isValid())
            Edit->setTextCursor(QTextCursor(block));
        Edit->setFocus(Qt::OtherFocusReason);
    });

    // A listing line is some 30 characters wide; room for it and a comment, and for a screen
    // of steps.
    const QFontMetrics metrics(Edit->font());
    resize(metrics.horizontalAdvance(QString(64, u'0')) + 40, metrics.lineSpacing() * 24 + 80);
    // Comes after resize(), so that a stored geometry replaces the computed size, which serves
    // when there is none.
    if (const QByteArray geometry = CommanderSettings::EditorGeometry(m_settingsFile);
        !geometry.isEmpty())
        restoreGeometry(geometry);

    Edit->setPlainText(text);
    Edit->moveCursor(QTextCursor::Start);
    Edit->setFocus(Qt::OtherFocusReason);
    // Called directly as well, so that the list, the marks and the buttons are set even if setting
    // the text sent no change signal.
    check();
}

ProgramEditor::~ProgramEditor() = default;

QString ProgramEditor::Text() const {
    return Edit->toPlainText();
}

QByteArray ProgramEditor::TakenText() const {
    // Works on the current text and leaves the edit field as it is; only the returned copy is
    // renumbered.
    QByteArray text = Renumbered(Text().toUtf8());
    // A last line without its line end, as a text file has it.
    if (!text.endsWith('\n'))
        text += '\n';
    return text;
}

// The text as korvu asm would read it from a file an editor saved.
void ProgramEditor::check() {
    m_result = Assemble(Text().toUtf8());
    // Compares with the text as opened, not with the last keystroke, so a moved jump is still
    // reported after further edits.
    m_moved = MovedJumps(m_initial, m_result);
    QTextDocument* document = Edit->document();
    QList<QTextEdit::ExtraSelection> marks;
    Findings->clear();
    const auto listed = [this](int line, const QString& text) {
        // The limit holds for the list only: entries beyond it are dropped here, but their lines
        // are still marked and counted.
        if (Findings->count() < ListedFindings)
            Findings->addItem(findingItem(line, text));
    };
    int count = 0;
    for (const AsmDiagnostic& d : m_result.diagnostics) {
        marks << lineMark(document, d.line, QColor(0xff, 0xd8, 0xd8));
        listed(d.line, LineColumnText(d));
        ++count;
    }
    for (const MovedJump& move : m_moved) {
        marks << lineMark(document, move.operand.line, QColor(0xff, 0xf0, 0xb0));
        listed(move.operand.line, QStringLiteral("Line %1, column %2: %3")
                                      .arg(move.operand.line)
                                      .arg(move.operand.column)
                                      .arg(move.message));
        ++count;
    }
    // The program check needs a program that assembled, so it waits until there are no faults. Its
    // findings are listed without a mark and do not keep the text from being taken.
    if (m_result.diagnostics.isEmpty()) {
        for (const CheckFinding& finding : CheckProgram(m_result.program)) {
            // A finding names a step; the assembler's step table leads back to the line in the
            // text.
            const int line = m_result.steps.value(finding.step).place.line;
            listed(line, QStringLiteral("Line %1: %2").arg(line).arg(FindingText(finding)));
            ++count;
        }
    }
    // With 130 findings the list holds 100 entries and then "... 130 in all".
    if (count > ListedFindings)
        Findings->addItem(QStringLiteral("... %1 in all").arg(count));
    Findings->setVisible(count > 0);
    Edit->setExtraSelections(marks);
    // Three conditions: no fault, at least one byte of program, and no more than the size limit.
    // Moved jumps are no obstacle.
    m_takes = m_result.diagnostics.isEmpty() && !m_result.program.isEmpty() &&
              m_result.program.size() <= MaxProgramBytes;
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(m_takes);
    NameJumps->setEnabled(m_result.diagnostics.isEmpty());
    // Last, because it reads the result and the moved jumps set above.
    showFault();
}

// The fault of the line the cursor is on, or else the first; without faults, the moved jump of
// that line, or else the first.
void ProgramEditor::showFault() {
    const int line = Edit->textCursor().blockNumber() + 1;
    // Cleared first, so that keepTarget() cannot act on a jump from an earlier state of the text.
    m_shownMove.reset();
    if (m_result.diagnostics.isEmpty()) {
        if (!m_moved.isEmpty()) {
            // The first moved jump stands unless the loop finds one on the cursor's line.
            m_shownMove = m_moved.first();
            for (const MovedJump& move : std::as_const(m_moved)) {
                if (move.operand.line == line) {
                    m_shownMove = move;
                    break;
                }
            }
            Fault->setText(m_shownMove->message);
        } else {
            Fault->setText(m_result.program.isEmpty() ? NoticeText(Notice::NoProgramInText)
                                                      : QString());
        }
        // Some moved jumps carry no replacement text; for those the message is shown without the
        // button.
        KeepTarget->setVisible(m_shownMove && !m_shownMove->keeping.isEmpty());
        return;
    }
    KeepTarget->hide();
    const AsmDiagnostic* shown = &m_result.diagnostics.first();
    for (const AsmDiagnostic& d : m_result.diagnostics) {
        if (d.line == line) {
            shown = &d;
            break;
        }
    }
    Fault->setText(LineColumnText(*shown));
}

void ProgramEditor::keepTarget() {
    if (!m_shownMove || m_shownMove->keeping.isEmpty())
        return;
    // The words before an operand are codes, names and labels: ASCII, so bytes are characters.
    const SourcePlace place = m_shownMove->operand;
    // The place is a copy, since the edit below leads to check(), which replaces the shown jump.
    // Columns count from 1 and the end is exclusive: column 6 to end 9 moves 5 to the right and
    // selects 3 characters.
    QTextCursor cursor(Edit->document()->findBlockByNumber(place.line - 1));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, place.column - 1);
    cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, place.end - place.column);
    cursor.beginEditBlock();
    cursor.insertText(QString::fromLatin1(m_shownMove->keeping));
    cursor.endEditBlock();
    Edit->setTextCursor(cursor);
    Edit->setFocus(Qt::OtherFocusReason);
}

void ProgramEditor::nameJumps() {
    const QByteArray named = NamedJumps(Text().toUtf8());
    // Without this, a text that has nothing to rename would still gain an undo step.
    if (named == Text().toUtf8())
        return;
    // One edit, which Ctrl+Z takes back.
    QTextCursor cursor(Edit->document());
    // Replacing the selection keeps the undo history, which setPlainText() would clear.
    cursor.select(QTextCursor::Document);
    cursor.beginEditBlock();
    cursor.insertText(QString::fromUtf8(named));
    cursor.endEditBlock();
    Edit->setFocus(Qt::OtherFocusReason);
}

void ProgramEditor::showTooLarge() {
    ShowBox(BoxKind::Notice, QStringLiteral("Error"),
            QStringLiteral("Der Text ist zu groß: höchstens %1 KiB und %2 Zeilen.")
                .arg(ListingEdit::MaxBytes / 1024)
                .arg(ListingEdit::MaxLines));
}

// Ctrl+Return and the edit field's own signal arrive here even while OK is disabled, so the
// condition is tested again.
void ProgramEditor::take() {
    if (m_takes)
        accept();
}

bool ProgramEditor::leaves() {
    // An unchanged text is left without a question, and so is one whose changes were typed back.
    return Text() == m_initialText || AskDiscardEdits();
}

void ProgramEditor::cancel() {
    if (leaves())
        reject();
}

void ProgramEditor::keyPressEvent(QKeyEvent* event) {
    // QDialog answers Escape with reject(), which would skip the question, so the key is caught
    // before it gets there.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ProgramEditor::closeEvent(QCloseEvent* event) {
    // Asks only while the dialog is visible; one already hidden has nothing left to ask about.
    if (isVisible() && !leaves()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// accept() and reject() both end here, so the geometry is stored whether or not the text was
// taken. It is read before QDialog::done() hides the window.
void ProgramEditor::done(int result) {
    if (!m_settingsFile.isEmpty())
        CommanderSettings::SetEditorGeometry(m_settingsFile, saveGeometry());
    QDialog::done(result);
}
