#include "app/ListingEdit.h"

#include "program/MnemonicTable.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextBlock>

#include <algorithm>
#include <iterator>

namespace {

// The names worth offering: the single digits and signs are typed faster than chosen.
QStringList offeredNames() {
    QStringList names = MnemonicNames();
    names.removeIf([](const QString& name) { return name.size() < 2; });
    return names;
}

bool endsWord(QChar c) {
    return c.isSpace() || c == u';';
}

// An offer is made for a word of this many characters or more; shorter ones are mostly digits
// and hex codes.
constexpr qsizetype OfferedFrom = 2;

} // namespace

ListingEdit::ListingEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(true);
    m_completer = new QCompleter(new QStringListModel(offeredNames(), this), this);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_completer->setWidget(this);
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this,
            &ListingEdit::insertCompletion);
}

void ListingEdit::focusInEvent(QFocusEvent* event) {
    m_completer->setWidget(this);
    QPlainTextEdit::focusInEvent(event);
}

// While the offer is open, Tab takes it instead of moving on to the buttons.
bool ListingEdit::focusNextPrevChild(bool next) {
    if (m_completer->popup()->isVisible())
        return false;
    return QPlainTextEdit::focusNextPrevChild(next);
}

bool ListingEdit::takes(const QString& inserted) const {
    // The selection's line ends read as paragraph separators: three UTF-8 bytes, where the
    // text's "\n" is one.
    const QString selected = textCursor().selectedText();
    const qsizetype ends = selected.count(QChar::ParagraphSeparator);
    const qsizetype bytes = toPlainText().toUtf8().size() - (selected.toUtf8().size() - 2 * ends) +
                            inserted.toUtf8().size();
    const qsizetype lines =
        blockCount() - ends + inserted.count(u'\n') + inserted.count(QChar::ParagraphSeparator);
    return bytes <= MaxBytes && lines <= MaxLines;
}

void ListingEdit::insertFromMimeData(const QMimeData* source) {
    if (source && source->hasText() && !takes(source->text())) {
        emit tooLarge();
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

QString ListingEdit::wordBeforeCursor() const {
    const QTextCursor cursor = textCursor();
    const QString line = cursor.block().text().left(cursor.positionInBlock());
    qsizetype start = line.size();
    while (start > 0 && !endsWord(line[start - 1]))
        --start;
    // Inside a comment nothing is offered.
    if (line.left(start).contains(u';'))
        return {};
    return line.mid(start);
}

void ListingEdit::insertCompletion(const QString& name) {
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor,
                        int(m_completer->completionPrefix().size()));
    cursor.insertText(name);
    setTextCursor(cursor);
}

void ListingEdit::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers().testFlag(Qt::ControlModifier)) {
        emit takeAsked();
        return;
    }
    QAbstractItemView* popup = m_completer->popup();
    if (popup->isVisible()) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
            // The completer takes these while its offer is open.
            if (event->modifiers() == Qt::NoModifier || event->key() == Qt::Key_Backtab) {
                event->ignore();
                return;
            }
            break;
        default:
            break;
        }
    }
    if ((enter || (!event->text().isEmpty() && event->text().front().isPrint())) &&
        !takes(enter ? QStringLiteral("\n") : event->text())) {
        emit tooLarge();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
    // Only what changes the word looks for an offer anew.
    const bool typed = !event->text().isEmpty() && event->text().front().isPrint();
    if (!typed && event->key() != Qt::Key_Backspace) {
        // The cursor left the word the offer was for.
        const Qt::Key moves[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End};
        if (std::find(std::begin(moves), std::end(moves), event->key()) != std::end(moves))
            popup->hide();
        return;
    }
    const QString prefix = wordBeforeCursor();
    if (prefix.size() < OfferedFrom) {
        popup->hide();
        return;
    }
    if (prefix != m_completer->completionPrefix()) {
        m_completer->setCompletionPrefix(prefix);
        popup->setCurrentIndex(m_completer->completionModel()->index(0, 0));
    }
    // A word that is already a whole name needs no offer.
    if (m_completer->completionCount() == 0 ||
        (m_completer->completionCount() == 1 && m_completer->currentCompletion() == prefix)) {
        popup->hide();
        return;
    }
    QRect place = cursorRect();
    place.setWidth(popup->sizeHintForColumn(0) + popup->verticalScrollBar()->sizeHint().width());
    m_completer->complete(place);
}
