#pragma once

#include <QByteArray>
#include <QStringView>
#include <QtGlobal>

// Two upper-case hexadecimal digits per byte, in order; never fails.
QByteArray StrToHex(const QByteArray& bytes);

// One byte as its two digits.
QByteArray ByteToHex(quint8 byte);

// Decodes the text pair by pair and returns the value of the last pair. Any character that is
// not a hexadecimal digit, an odd length, or an empty text fails with Exception("bad hex data").
quint8 HexToByte(QStringView text);
