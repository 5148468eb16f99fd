#include "link/LineJournal.h"

#include "link/LineTrace.h"
#include "link/TComPort.h"

#include <algorithm>

namespace {

// What the lines of the bursts kept take at the least: every byte two hex digits and its text,
// every burst a line of time, direction, one byte and the line end. The journal keeps bursts
// for as long as those after them could not fill Capacity.
constexpr qsizetype FewestCharsPerByte = 3;
constexpr qsizetype FewestCharsPerBurst = 24;
// A burst longer than this is kept by its end only, whole lines of it.
constexpr qsizetype LongBurst = LineJournal::Capacity;

} // namespace

LineJournal::LineJournal(TComPort& port, QObject* parent) : QObject(parent), m_port(port) {
    connect(&port, &TComPort::AfterOpen, this, &LineJournal::start);
    connect(&port, &TComPort::BytesSent, this,
            [this](const QByteArray& bytes) { record(true, bytes); });
    connect(&port, &TComPort::BytesReceived, this,
            [this](const QByteArray& bytes) { record(false, bytes); });
}

void LineJournal::start() {
    m_portName = m_port.Port();
    // No line of a whole 16 bytes is shorter than one made at the start.
    m_fullLineChars =
        TraceLines(0, m_portName, true, QByteArray(TraceBytesPerLine, 0)).first().size() + 1;
    m_clock.start();
    Clear();
}

void LineJournal::Clear() {
    m_bursts.clear();
    m_bytes = 0;
    emit Cleared();
}

void LineJournal::record(bool sent, const QByteArray& bytes) {
    if (bytes.isEmpty())
        return;
    if (!m_clock.isValid())
        m_clock.start();
    Burst burst{m_clock.elapsed(), sent, bytes, false, QString()};
    if (bytes.size() > LongBurst) {
        const qsizetype lines = TraceLineCount(bytes.size());
        const qsizetype keptLines = TraceLineCount(LongBurst);
        burst.bytes = bytes.mid((lines - keptLines) * TraceBytesPerLine);
        burst.cut = true;
    }
    m_bytes += burst.bytes.size();
    m_bursts.append(std::move(burst));
    ++m_end;
    dropOldBursts();
    emit Grown();
}

void LineJournal::Note(const QString& text) {
    if (!m_clock.isValid())
        m_clock.start();
    // One line, whatever a file name in it holds.
    QString line = text;
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    m_bursts.append(Burst{m_clock.elapsed(), false, QByteArray(), false, line});
    ++m_end;
    dropOldBursts();
    emit Grown();
}

void LineJournal::dropOldBursts() {
    while (m_bursts.size() > 1) {
        const qsizetype restBytes = m_bytes - m_bursts.first().bytes.size();
        const qsizetype restBursts = m_bursts.size() - 1;
        if (restBytes * FewestCharsPerByte < Capacity &&
            restBursts * FewestCharsPerBurst < Capacity)
            return;
        m_bytes -= m_bursts.first().bytes.size();
        m_bursts.removeFirst();
    }
}

QStringList LineJournal::LinesSince(Mark mark, bool* whole) const {
    const Mark first = m_end - Mark(m_bursts.size());
    bool reached = mark >= first;
    QStringList newestFirst;
    qsizetype chars = 0;
    for (qsizetype i = m_bursts.size() - 1; i >= 0 && first + Mark(i) >= mark; --i) {
        const Burst& burst = m_bursts.at(i);
        // Only the lines that can still fit are made.
        const qsizetype lines = TraceLineCount(burst.bytes.size());
        const qsizetype room = (Capacity - chars) / m_fullLineChars + 2;
        const qsizetype from = qMax<qsizetype>(0, lines - room);
        const QStringList made =
            burst.note.isEmpty()
                ? TraceLines(burst.ms, m_portName, burst.sent, burst.bytes, from)
                : QStringList{QStringLiteral("%1 ms  -- %2").arg(burst.ms, 6).arg(burst.note)};
        m_formatted += made.size();
        bool full = false;
        for (qsizetype j = made.size() - 1; j >= 0; --j) {
            if (chars + made.at(j).size() + 1 > Capacity) {
                full = true;
                break;
            }
            chars += made.at(j).size() + 1;
            newestFirst << made.at(j);
        }
        if (full || from > 0 || burst.cut) {
            reached = false;
            break;
        }
    }
    if (whole)
        *whole = reached;
    std::reverse(newestFirst.begin(), newestFirst.end());
    return newestFirst;
}

QString LineJournal::Text() const {
    QString text;
    for (const QString& line : LinesSince(0))
        text += line + u'\n';
    return text;
}
