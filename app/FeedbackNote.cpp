/*
 * Shows a short note over the lower edge of a widget, then fades it out and hides it. Show starts
 * the stay timer, its timeout starts the fade, and the end of the fade hides the label.
 */
#include "app/FeedbackNote.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

namespace {

constexpr int Margin = 6;

} // namespace

// The label is a child of the whole window, so the widget's layout and edges do not confine it.
FeedbackNote::FeedbackNote(QWidget* at) : QLabel(at->window()), m_at(at) {
    setObjectName(QStringLiteral("FeedbackNote"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    setMargin(4);
    m_opacity = new QGraphicsOpacityEffect(this);
    m_opacity->setOpacity(1.0);
    setGraphicsEffect(m_opacity);
    m_fade = new QPropertyAnimation(m_opacity, "opacity", this);
    m_fade->setDuration(FadeMs);
    m_fade->setStartValue(1.0);
    m_fade->setEndValue(0.0);
    connect(m_fade, &QPropertyAnimation::finished, this, &QWidget::hide);
    m_stay.setSingleShot(true);
    m_stay.setInterval(ShownMs);
    connect(&m_stay, &QTimer::timeout, m_fade, [this] { m_fade->start(); });
    hide();
}

void FeedbackNote::Show(const QString& text) {
    // Stopped first, or a running fade would go on lowering the opacity and hide the new text.
    m_fade->stop();
    m_opacity->setOpacity(1.0);
    setText(text);
    const QRect area(m_at->mapTo(window(), QPoint(0, 0)), m_at->size());
    const int width = area.width() - 2 * Margin;
    setFixedWidth(width);
    // The height depends on where the text wraps, so the width is settled first.
    setFixedHeight(heightForWidth(width));
    move(area.left() + Margin, area.bottom() - height() - Margin);
    raise();
    show();
    // Restarts a running timer, giving each text its full time.
    m_stay.start();
}
