/*
 * Converts between bytes and hexadecimal text. Encoding writes upper-case digits, decoding takes
 * either case, and each decoding fault ends in the same exception.
 */
#include "program/HexCodec.h"

#include "program/Exception.h"

namespace {

int digitValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

[[noreturn]] void badHex() {
    throw Exception(QStringLiteral("bad hex data"));
}

} // namespace

QByteArray StrToHex(const QByteArray& bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    QByteArray hex(bytes.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Without the unsigned cast, a byte from 80 up could be negative where char is signed, and
        // the shift would index before the table. A7 gives index 10, then 7.
        const auto b = static_cast<quint8>(bytes[i]);
        hex[2 * i] = digits[b >> 4];
        hex[2 * i + 1] = digits[b & 0x0F];
    }
    return hex;
}

QByteArray ByteToHex(quint8 byte) {
    return StrToHex(QByteArray(1, char(byte)));
}

quint8 HexToByte(QStringView text) {
    // No caller passes an empty text; refusing it keeps a fault visible instead of inventing a
    // byte.
    if (text.isEmpty())
        badHex();
    int value = 0;
    for (qsizetype i = 0; i < text.size(); i += 2) {
        const int high = digitValue(text[i].unicode());
        if (high < 0)
            badHex();
        // An odd length leaves the last digit without a partner, which fails like a bad digit.
        const int low = i + 1 < text.size() ? digitValue(text[i + 1].unicode()) : -1;
        if (low < 0)
            badHex();
        // Each pair replaces the one before: "0A0B" gives 11.
        value = high * 16 + low;
    }
    return static_cast<quint8>(value);
}
