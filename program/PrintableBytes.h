#pragma once

#include <QByteArray>
#include <QString>

// Bytes that came from outside (the calculator, a source file) as text that cannot disturb a
// terminal or a message: printable ASCII and Latin-1 letters as they are, every other byte as
// \xNN.
QString PrintableBytes(const QByteArray& bytes);
