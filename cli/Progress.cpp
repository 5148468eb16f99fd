#include "cli/Progress.h"

#include "cli/Console.h"

void Progress::show(const QString& text) {
    if (!m_enabled)
        return;
    // Blanks cover what a longer earlier text left; no terminal control sequences needed.
    const qsizetype pad = qMax<qsizetype>(0, m_shown - text.size());
    WriteOutQuietly((u'\r' + text + QString(pad, u' ')).toLocal8Bit());
    m_shown = text.size();
}

void Progress::clear() {
    if (!m_enabled || m_shown == 0)
        return;
    WriteOutQuietly((u'\r' + QString(m_shown, u' ') + u'\r').toLocal8Bit());
    m_shown = 0;
}
