#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class TComPort;

// What went over the line since the port was opened, for the window's journal of the line: the
// newest Capacity characters of trace lines (TraceLines, timed in milliseconds since the open).
// The bytes are kept as they came, one burst per write or arrival, and become lines only when
// asked for: a journal nobody looks at formats nothing, and a flood costs no more than a copy of
// its newest bytes.
class LineJournal : public QObject {
    Q_OBJECT
public:
    // Characters of lines kept, each line counted with its line end.
    static constexpr qsizetype Capacity = 64 * 1024;

    explicit LineJournal(TComPort& port, QObject* parent = nullptr);

    // A place in the journal: the bursts recorded after it can be asked for.
    using Mark = quint64;
    Mark End() const { return m_end; }

    // The lines of the bursts recorded since the mark, oldest first: all of them, or the newest
    // that fit in Capacity characters. whole tells whether they reach back to the mark.
    QStringList LinesSince(Mark mark, bool* whole = nullptr) const;
    // Every line kept, each ended by "\n".
    QString Text() const;
    // Empties the journal; the time keeps counting from the open.
    void Clear();
    // A line of the window's own among the line's: what a command or a file operation came to.
    void Note(const QString& text);

    // How many lines have been made since the journal began.
    qint64 FormattedLines() const { return m_formatted; }

signals:
    // Bytes went over the line.
    void Grown();
    // The journal was emptied: by Clear, or because the port was opened again.
    void Cleared();

private:
    void start();
    void record(bool sent, const QByteArray& bytes);
    void dropOldBursts();

    struct Burst {
        qint64 ms;
        bool sent;
        QByteArray bytes;
        bool cut;     // only the end of the burst is kept
        QString note; // a note's text, in place of bytes
    };

    TComPort& m_port;
    QString m_portName;
    qsizetype m_fullLineChars = 1;
    QElapsedTimer m_clock;
    QList<Burst> m_bursts;
    qsizetype m_bytes = 0; // in m_bursts
    Mark m_end = 0;        // the mark after the newest burst
    mutable qint64 m_formatted = 0;
};
