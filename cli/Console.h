#pragma once

#include <QByteArray>
#include <QString>

// korvu's output: results on stdout, messages on stderr.
void PrintOut(const QString& line);
void PrintErr(const QString& line);
void WriteOut(const QByteArray& bytes);

bool StdoutIsTerminal();

// Bytes that came from outside (the calculator, a source file) as text that cannot disturb a
// terminal: printable ASCII and Latin-1 letters as they are, every other byte as \xNN.
QString PrintableBytes(const QByteArray& bytes);
