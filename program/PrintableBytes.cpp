#include "PrintableBytes.h"

QString PrintableBytes(const QByteArray& bytes) {
    QString text;
    for (const char c : bytes) {
        const auto b = quint8(c);
        if ((b >= 0x20 && b < 0x7F) || b >= 0xA0)
            text += QChar(b);
        else
            text +=
                QStringLiteral("\\x") + QString::number(b, 16).toUpper().rightJustified(2, u'0');
    }
    return text;
}
