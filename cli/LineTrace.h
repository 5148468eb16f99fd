#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class TComPort;

// korvu --trace: every byte on the line, to stderr as it goes, one line per 16 bytes:
//
//   "  1503 ms  /dev/ttyUSB0  in   4B 4F 52 56 55 20 31 2E 30  KORVU 1.0"
//
// milliseconds since korvu started, the port, "out" for bytes sent to the calculator and "in"
// for bytes from it, the bytes in hex and as text (printable ASCII as it is, any other byte ".").
// Where bytes take several lines, the text column lines up.
QStringList TraceLines(qint64 ms, const QString& port, bool sent, const QByteArray& bytes);

// Prints the trace lines of everything the port sends and receives from now on.
void TraceLine(TComPort& port, const QString& name);
