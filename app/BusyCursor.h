#pragma once

#include <QCursor>
#include <QGuiApplication>

// While a link command waits for the calculator: the busy pointer, which still says that the
// window takes clicks. Nested waits stack and unwind in order.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor)); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// A box or dialog waits for the person, not for the line: it shows the ordinary pointer even
// while a command waits behind it.
class AskingCursor {
public:
    AskingCursor() : m_set(QGuiApplication::overrideCursor() != nullptr) {
        if (m_set)
            QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
    ~AskingCursor() {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }
    AskingCursor(const AskingCursor&) = delete;
    AskingCursor& operator=(const AskingCursor&) = delete;

private:
    bool m_set;
};
