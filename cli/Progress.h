#pragma once

#include <QString>

// A status line for long transfers, rewritten in place on a terminal. Where stdout is no
// terminal (a pipe, a file) it prints nothing, so scripts see only the results.
class Progress {
public:
    explicit Progress(bool enabled) : m_enabled(enabled) {}
    ~Progress() { clear(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    bool enabled() const { return m_enabled; }
    void show(const QString& text);
    // Removes the status line before results or messages are printed.
    void clear();

private:
    bool m_enabled;
    qsizetype m_shown = 0;
};
