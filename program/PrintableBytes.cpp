/*
 * Turns bytes and strings into text for display, with what should not be shown directly written as
 * an escape. The functions differ in how they read their input: as Latin-1 bytes, as UTF-8 one
 * character at a time, as a finished QString, or as a name that is either valid UTF-8 as a whole
 * or shown byte by byte.
 */
#include "program/PrintableBytes.h"

#include <QStringDecoder>

namespace {

QString escaped(uint code) {
    return QStringLiteral("\\x") + QString::number(code, 16).toUpper().rightJustified(2, u'0');
}

bool isControl(uint code) {
    return code < 0x20 || (code >= 0x7F && code < 0xA0);
}

// The character whose UTF-8 form starts at bytes[at], and its length; length 0 where the bytes
// there are no UTF-8 (a stray continuation, a short, overlong or surrogate form).
char32_t decoded(const QByteArray& bytes, qsizetype at, int* length) {
    const auto lead = quint8(bytes[at]);
    *length = 0;
    int count = 0;
    char32_t value = 0, least = 0;
    if (lead < 0x80) {
        *length = 1;
        // A zero byte gives value 0 with length 1, so callers must tell failure by the length, not
        // by the value.
        return lead;
    }
    // 0xC0 and 0xC1 could only begin overlong forms, so two-byte leads start at 0xC2. The variable
    // least holds the smallest value that needs the given number of bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2, value = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3, value = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (at + count > bytes.size())
        return 0;
    for (int i = 1; i < count; ++i) {
        const auto next = quint8(bytes[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        // C3 A4: the lead leaves 3, and 3 * 64 + 0x24 gives 0xE4, the letter ä.
        value = (value << 6) | (next & 0x3F);
    }
    // E0 80 80 gives 0, below the 0x800 that three bytes must reach, and is refused as overlong.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *length = count;
    return value;
}

} // namespace

QString PrintableBytes(const QByteArray& bytes) {
    QString text;
    for (const char c : bytes) {
        const auto b = quint8(c);
        if ((b >= 0x20 && b < 0x7F) || b >= 0xA0)
            text += QChar(b);
        else
            text += escaped(b);
    }
    return text;
}

QString PrintableUtf8(const QByteArray& bytes) {
    QString text;
    for (qsizetype at = 0; at < bytes.size();) {
        int length = 0;
        const char32_t c = decoded(bytes, at, &length);
        if (length > 0 && QChar::isPrint(c) && c != 0x7F) {
            text += QString::fromUcs4(&c, 1);
            at += length;
            continue;
        }
        // Each byte of a control character or of no character at all, as it is.
        const int shown = length > 0 ? length : 1;
        for (int i = 0; i < shown; ++i)
            text += escaped(quint8(bytes[at + i]));
        // After a bad byte only that one is passed over, so C3 41 shows as \xC3 followed by a
        // readable A.
        at += shown;
    }
    return text;
}

QString PrintableText(const QString& text) {
    QString shown;
    // Goes by UTF-16 units. Both halves of a surrogate pair lie above the control ranges and are
    // copied unchanged, so the pair stays whole.
    for (const QChar c : text) {
        const uint code = c.unicode();
        if (isControl(code))
            shown += escaped(code);
        else
            shown += c;
    }
    return shown;
}

QString PrintableName(const QByteArray& nativeName) {
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call. The decoding must come before hasError() is asked.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(nativeName);
    if (!decoder.hasError())
        return PrintableText(text);
    QString shown;
    for (const char c : nativeName) {
        const auto b = uint(quint8(c));
        shown += b >= 0x20 && b < 0x7F ? QString(QChar(b)) : escaped(b);
    }
    return shown;
}
