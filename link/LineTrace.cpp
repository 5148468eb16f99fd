/*
 * Formats a burst as 16-byte rows without keeping state; TraceLineCount counts the same rows, so a
 * caller can choose a fromLine that formats just the tail.
 */
#include "link/LineTrace.h"

QStringList TraceLines(qint64 ms, const QString& port, bool sent, const QByteArray& bytes,
                       qsizetype fromLine) {
    QStringList lines;
    // The text column lines up where the bytes take several lines.
    const qsizetype width = bytes.size() > TraceBytesPerLine ? TraceBytesPerLine * 3 - 1 : 0;
    const QString time = QStringLiteral("%1 ms").arg(ms, 6);
    const QString direction = sent ? QStringLiteral("out") : QStringLiteral("in ");
    for (qsizetype at = qMax<qsizetype>(0, fromLine) * TraceBytesPerLine; at < bytes.size();
         at += TraceBytesPerLine) {
        const QByteArray chunk = bytes.mid(at, TraceBytesPerLine);
        QString text;
        text.reserve(chunk.size());
        // Bytes from 0x80 up become dots whether char is signed or not.
        for (const char c : chunk)
            text += c >= 0x20 && c < 0x7F ? QChar(c) : QChar(u'.');
        // One arg call fills all five places in a single pass, so a "%1" among the received bytes
        // stays as text.
        lines << QStringLiteral("%1  %2  %3  %4  %5")
                     .arg(time, port, direction,
                          QString::fromLatin1(chunk.toHex(' ').toUpper()).leftJustified(width),
                          text);
    }
    return lines;
}

qsizetype TraceLineCount(qsizetype bytes) {
    // Rounds up: 17 bytes take 2 lines, 0 take none.
    return (qMax<qsizetype>(0, bytes) + TraceBytesPerLine - 1) / TraceBytesPerLine;
}
