/*
 * Formats the traffic on the line and prints it to stderr: TraceLine() connects to the port's two
 * byte signals, and the bytes of each signal go through TraceLines(), which cuts them into rows.
 */
#include "LineTrace.h"

#include "Console.h"
#include "TComPort.h"

namespace {
constexpr qsizetype BytesPerLine = 16;
}

QStringList TraceLines(qint64 ms, const QString& port, bool sent, const QByteArray& bytes) {
    QStringList lines;
    // The text column lines up where the bytes take several lines.
    const qsizetype width = bytes.size() > BytesPerLine ? BytesPerLine * 3 - 1 : 0;
    // 20 bytes give rows of 16 and 4; the second row's 11 hex characters are padded to 16 * 3 - 1
    // = 47.
    for (qsizetype at = 0; at < bytes.size(); at += BytesPerLine) {
        const QByteArray chunk = bytes.mid(at, BytesPerLine);
        QString text;
        // Where char is signed, bytes from 0x80 are negative and fail the first test; elsewhere
        // they fail the second.
        for (const char c : chunk)
            text += c >= 0x20 && c < 0x7F ? QChar(c) : QChar(u'.');
        lines << QStringLiteral("%1 ms  %2  %3  %4  %5")
                     .arg(ms, 6)
                     .arg(port, sent ? QStringLiteral("out") : QStringLiteral("in "),
                          QString::fromLatin1(chunk.toHex(' ').toUpper()).leftJustified(width),
                          text);
    }
    return lines;
}

void TraceLine(TComPort& port, const QString& name) {
    // Copies name, because the connections outlive this call.
    const auto print = [name](bool sent, const QByteArray& bytes) {
        for (const QString& line : TraceLines(MsSinceStart(), name, sent, bytes))
            PrintErr(line);
    };
    QObject::connect(&port, &TComPort::BytesSent, &port,
                     [print](const QByteArray& bytes) { print(true, bytes); });
    QObject::connect(&port, &TComPort::BytesReceived, &port,
                     [print](const QByteArray& bytes) { print(false, bytes); });
}
