#pragma once

#include <QLabel>
#include <QTimer>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

// A short confirmation over the lower edge of a control (the step grid), in the look of a
// tooltip: it needs no click, takes no focus and no mouse, moves no control, and fades after a
// few seconds. A new note replaces the one shown.
class FeedbackNote : public QLabel {
    Q_OBJECT
public:
    // How long a note stays before it fades, and how long the fading takes.
    static constexpr int ShownMs = 4000;
    static constexpr int FadeMs = 600;

    // The note lives in the window of at and stands over at's lower edge.
    explicit FeedbackNote(QWidget* at);

    void Show(const QString& text);

private:
    QWidget* m_at;
    QTimer m_stay;
    QGraphicsOpacityEffect* m_opacity = nullptr;
    QPropertyAnimation* m_fade = nullptr;
};
