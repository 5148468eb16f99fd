#include "app/LineJournalWindow.h"

#include "app/TFileDialog.h"
#include "storage/SafeFile.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// How long the view lets new bytes gather before it shows them: a flood redraws a few times a
// second, not at every byte.
constexpr int FollowMs = 200;

QPushButton* makeButton(const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setAutoDefault(false);
    return button;
}

} // namespace

LineJournalWindow::LineJournalWindow(LineJournal& journal, React react, QWidget* parent)
    : QWidget(parent, Qt::Window), m_journal(journal), m_react(std::move(react)),
      m_saveDialog(std::make_unique<TFileDialog>(TFileDialog::SaveKind, QStringLiteral("txt"))) {
    setObjectName(QStringLiteral("LineJournal"));
    setWindowTitle(QStringLiteral("Leitungsprotokoll"));

    Lines = new QPlainTextEdit(this);
    Lines->setReadOnly(true);
    Lines->setLineWrapMode(QPlainTextEdit::NoWrap);
    Lines->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Lines->setAccessibleName(QStringLiteral("Leitungsprotokoll"));
    const QFontMetrics metrics(Lines->font());
    resize(metrics.horizontalAdvance(QString(100, u'0')) + 40, 24 * metrics.lineSpacing());

    CopyButton = makeButton(QStringLiteral("Kopieren"), this);
    SaveButton = makeButton(QStringLiteral("Speichern unter..."), this);
    ClearButton = makeButton(QStringLiteral("Leeren"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {CopyButton, SaveButton, ClearButton})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Lines);
    layout->addLayout(buttons);

    // Copy and Leeren change nothing but the clipboard and the journal; the file dialog is
    // modal and waits for a link command to end first, as the main window's dialogs do.
    connect(CopyButton, &QPushButton::clicked, this, &LineJournalWindow::CopyLines);
    connect(SaveButton, &QPushButton::clicked, this,
            [this] { m_react([this] { SaveLinesAs(); }); });
    connect(ClearButton, &QPushButton::clicked, &m_journal, &LineJournal::Clear);
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);

    // A reader at the newest line stays there when the view's range grows later on its own (a
    // line wider than the view brings the horizontal scroll bar and takes height).
    QScrollBar* scroll = Lines->verticalScrollBar();
    connect(scroll, &QScrollBar::valueChanged, this,
            [this, scroll](int value) { m_atNewest = value == scroll->maximum(); });
    connect(scroll, &QScrollBar::rangeChanged, this, [this, scroll](int, int maximum) {
        if (m_atNewest)
            scroll->setValue(maximum);
    });

    m_follow.setSingleShot(true);
    m_follow.setInterval(FollowMs);
    connect(&m_follow, &QTimer::timeout, this, &LineJournalWindow::follow);
    connect(&m_journal, &LineJournal::Grown, this, [this] {
        if (isVisible() && !m_follow.isActive())
            m_follow.start();
    });
    connect(&m_journal, &LineJournal::Cleared, this, [this] {
        Lines->clear();
        m_shown = m_journal.End();
    });
}

LineJournalWindow::~LineJournalWindow() = default;

void LineJournalWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    showAll();
}

void LineJournalWindow::fitWidth() {
    // Wide enough for the lines first shown, as far as the screen allows; after that the window
    // keeps the size the user gives it.
    qsizetype widest = 0;
    for (const QString& line : Lines->toPlainText().split(u'\n'))
        widest = qMax(widest, line.size());
    const QFontMetrics metrics(Lines->font());
    const QMargins margins = layout()->contentsMargins();
    const int needed = metrics.horizontalAdvance(QString(widest + 2, u'0')) +
                       2 * int(Lines->document()->documentMargin()) + 2 * Lines->frameWidth() +
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent) + margins.left() +
                       margins.right();
    int width = qMax(this->width(), needed);
    if (const QScreen* shown = screen())
        width = qMin(width, shown->availableGeometry().width() * 9 / 10);
    resize(width, height());
}

void LineJournalWindow::hideEvent(QHideEvent* event) {
    m_follow.stop();
    QWidget::hideEvent(event);
}

void LineJournalWindow::showAll() {
    m_follow.stop();
    const QStringList lines = m_journal.LinesSince(0);
    m_shown = m_journal.End();
    showOnly(lines);
}

void LineJournalWindow::showOnly(const QStringList& lines) {
    Lines->setPlainText(lines.join(u'\n'));
    Lines->verticalScrollBar()->setValue(Lines->verticalScrollBar()->maximum());
    if (!m_fitted && !lines.isEmpty()) {
        m_fitted = true;
        fitWidth();
    }
}

void LineJournalWindow::follow() {
    bool whole = false;
    const QStringList lines = m_journal.LinesSince(m_shown, &whole);
    if (!whole) {
        showAll();
        return;
    }
    m_shown = m_journal.End();
    if (lines.isEmpty())
        return;
    if (Lines->document()->isEmpty()) {
        showOnly(lines);
        return;
    }
    // Added below, the view scrolls along only when it showed the newest line already.
    Lines->appendPlainText(lines.join(u'\n'));
    dropOldLines();
}

void LineJournalWindow::dropOldLines() {
    QTextDocument* document = Lines->document();
    // Every line counts with its line end, as in the journal.
    const int excess = document->characterCount() - int(LineJournal::Capacity);
    if (excess <= 0)
        return;
    const QTextBlock last = document->findBlock(excess - 1);
    // A reader further up keeps the lines in view that he was reading.
    QScrollBar* scroll = Lines->verticalScrollBar();
    const bool atNewest = scroll->value() == scroll->maximum();
    const int before = scroll->value();
    QTextCursor cursor(document);
    cursor.setPosition(last.next().isValid() ? last.next().position()
                                             : document->characterCount() - 1);
    cursor.setPosition(0, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    scroll->setValue(atNewest ? scroll->maximum() : qMax(0, before - (last.blockNumber() + 1)));
}

void LineJournalWindow::CopyLines() {
    QGuiApplication::clipboard()->setText(m_journal.Text());
}

void LineJournalWindow::SaveLinesAs() {
    m_saveDialog->Filter = QStringLiteral("Textdateien | *.txt");
    if (!m_saveDialog->Execute(this))
        return;
    SafeFile::SaveFile(m_saveDialog->FileName, m_journal.Text().toUtf8(), FileKinds::RegularOnly);
}
