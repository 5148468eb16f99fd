#include "Console.h"

#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

void PrintOut(const QString& line) {
    WriteOut((line + u'\n').toLocal8Bit());
}

void PrintErr(const QString& line) {
    const QByteArray bytes = (line + u'\n').toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void WriteOut(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

bool StdoutIsTerminal() {
#ifdef Q_OS_WIN
    return _isatty(_fileno(stdout)) != 0;
#else
    return isatty(STDOUT_FILENO) != 0;
#endif
}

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
