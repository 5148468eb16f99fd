#pragma once

#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <ostream>

// Every byte value from `from` to `to` once, in rising order: all 256 by default.
inline QByteArray allByteValues(int from = 0, int to = 255) {
    QByteArray bytes;
    for (int value = from; value <= to; ++value)
        bytes.append(char(value));
    return bytes;
}

// The bytes of the values given: bytesOf({0x0A, 0x01}).
inline QByteArray bytesOf(std::initializer_list<int> values) {
    QByteArray bytes;
    for (const int value : values)
        bytes.append(char(value));
    return bytes;
}

// Readable failure messages: texts as they read, bytes as text where they are printable and as
// \xNN where not. GoogleTest finds these by the type's namespace, so they stay global.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    static const char hex[] = "0123456789ABCDEF";
    *os << '"';
    for (const char c : bytes) {
        const auto value = static_cast<unsigned char>(c);
        if (value >= 0x20 && value < 0x7F && c != '\\' && c != '"')
            *os << c;
        else
            *os << "\\x" << hex[value >> 4] << hex[value & 0x0F];
    }
    *os << '"';
}
