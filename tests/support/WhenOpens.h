#pragma once

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <type_traits>
#include <utility>

// The open window of that type a person would answer now: the modal dialog or box on top, or,
// for a menu, the popup.
template <typename Window> Window* OpenModal() {
    if constexpr (std::is_base_of_v<QMenu, Window>)
        return qobject_cast<Window*>(QApplication::activePopupWidget());
    else
        return qobject_cast<Window*>(QApplication::activeModalWidget());
}

// While the object lives: once a window of that type opens (a QMessageBox, a QFileDialog, the
// editor, a QMenu), answer runs inside the window's own loop, as a person acting on it would.
// Once by default; with EveryTime each new one is answered.
template <typename Window> class WhenOpens {
public:
    enum Repeat { Once, EveryTime };

    explicit WhenOpens(std::function<void(Window&)> answer, Repeat repeat = Once, int pollMs = 20)
        : m_answer(std::move(answer)), m_repeat(repeat) {
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] { look(); });
        m_poll.start(pollMs);
    }
    WhenOpens(const WhenOpens&) = delete;
    WhenOpens& operator=(const WhenOpens&) = delete;

    // How many were answered; nonzero: one opened.
    int answered() const { return m_count; }
    bool opened() const { return m_count > 0; }

private:
    void look() {
        Window* window = OpenModal<Window>();
        if (!window || !window->isVisible() || window == m_last)
            return;
        m_last = window;
        ++m_count;
        if (m_repeat == Once)
            m_poll.stop();
        m_answer(*window);
    }

    std::function<void(Window&)> m_answer;
    Repeat m_repeat;
    QTimer m_poll;
    QPointer<Window> m_last;
    int m_count = 0;
};
