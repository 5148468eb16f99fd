#include "ProgramEditor.h"

#include "ListingEdit.h"
#include "ListingHighlighter.h"
#include "NoticeTexts.h"
#include "ProgramSize.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

const QString GeometryKey = QStringLiteral("ProgramEditor/geometry");

} // namespace

ProgramEditor::ProgramEditor(const QString& text, const QString& settingsFile, QWidget* parent)
    : QDialog(parent), m_settingsFile(settingsFile) {
    setWindowTitle(QStringLiteral("Programm bearbeiten"));
    setObjectName(QStringLiteral("ProgramEditor"));
    Edit = new ListingEdit(this);
    new ListingHighlighter(Edit->document());
    Fault = new QLabel(this);
    Fault->setTextFormat(Qt::PlainText);
    Fault->setWordWrap(true);
    Fault->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    const QKeySequence takeKeys(Qt::CTRL | Qt::Key_Return);
    Buttons->button(QDialogButtonBox::Ok)->setToolTip(takeKeys.toString(QKeySequence::NativeText));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Edit, 1);
    layout->addWidget(Fault);
    layout->addWidget(Buttons);

    connect(Buttons, &QDialogButtonBox::accepted, this, &ProgramEditor::take);
    connect(Buttons, &QDialogButtonBox::rejected, this, &ProgramEditor::reject);
    connect(Edit, &ListingEdit::takeAsked, this, &ProgramEditor::take);
    auto* takeKey = new QShortcut(takeKeys, this);
    connect(takeKey, &QShortcut::activated, this, &ProgramEditor::take);
    connect(Edit, &QPlainTextEdit::textChanged, this, &ProgramEditor::check);
    connect(Edit, &QPlainTextEdit::cursorPositionChanged, this, &ProgramEditor::showFault);

    // A listing line is some 30 characters wide; room for it and a comment, and for a screen
    // of steps.
    const QFontMetrics metrics(Edit->font());
    resize(metrics.horizontalAdvance(QString(64, u'0')) + 40, metrics.lineSpacing() * 24 + 80);
    if (!m_settingsFile.isEmpty())
        restoreGeometry(
            QSettings(m_settingsFile, QSettings::IniFormat).value(GeometryKey).toByteArray());

    Edit->setPlainText(text);
    Edit->moveCursor(QTextCursor::Start);
    Edit->setFocus(Qt::OtherFocusReason);
    check();
}

ProgramEditor::~ProgramEditor() = default;

QString ProgramEditor::Text() const {
    return Edit->toPlainText();
}

// The text as korvu asm would read it from a file an editor saved.
void ProgramEditor::check() {
    m_result = Assemble(Text().toUtf8());
    QList<QTextEdit::ExtraSelection> marks;
    for (const AsmDiagnostic& d : m_result.diagnostics) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(Edit->document()->findBlockByNumber(d.line - 1));
        mark.format.setBackground(QColor(0xff, 0xd8, 0xd8));
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        marks << mark;
    }
    Edit->setExtraSelections(marks);
    m_takes = m_result.diagnostics.isEmpty() && !m_result.program.isEmpty() &&
              m_result.program.size() <= MaxProgramBytes;
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(m_takes);
    showFault();
}

// The fault of the line the cursor is on, or else the first.
void ProgramEditor::showFault() {
    if (m_result.diagnostics.isEmpty()) {
        Fault->setText(m_result.program.isEmpty() ? NoticeText(Notice::NoProgramInText)
                                                  : QString());
        return;
    }
    const int line = Edit->textCursor().blockNumber() + 1;
    const AsmDiagnostic* shown = &m_result.diagnostics.first();
    for (const AsmDiagnostic& d : m_result.diagnostics) {
        if (d.line == line) {
            shown = &d;
            break;
        }
    }
    Fault->setText(LineColumnText(*shown));
}

void ProgramEditor::take() {
    if (m_takes)
        accept();
}

void ProgramEditor::done(int result) {
    if (!m_settingsFile.isEmpty()) {
        QSettings settings(m_settingsFile, QSettings::IniFormat);
        settings.setValue(GeometryKey, saveGeometry());
    }
    QDialog::done(result);
}
