#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The line's bytes as a person reads them, one line per 16 bytes of a burst:
//
//   "  1503 ms  /dev/ttyUSB0  in   4B 4F 52 56 55 20 31 2E 30  KORVU 1.0"
//
// the milliseconds given, the port, "out" for bytes sent to the calculator and "in" for bytes
// from it, the bytes in hex and as text (printable ASCII as it is, any other byte "."). Where a
// burst takes several lines, the text column lines up. korvu --trace and the window's journal
// both show the line this way.
//
// fromLine: the first line to make, so that the end of a long burst costs no more than its own
// lines; the lines are those the whole burst would end with.
QStringList TraceLines(qint64 ms, const QString& port, bool sent, const QByteArray& bytes,
                       qsizetype fromLine = 0);

constexpr qsizetype TraceBytesPerLine = 16;

// The number of lines a burst of that many bytes takes.
qsizetype TraceLineCount(qsizetype bytes);
