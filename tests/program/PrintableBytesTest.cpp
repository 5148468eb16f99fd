#include "program/PrintableBytes.h"

#include <gtest/gtest.h>

TEST(PrintableBytes, EscapesEveryByteThatIsNoPrintableLetter) {
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"KORVU 1.0", "KORVU 1.0"},
        {QByteArray("\x00\x1f\x7f", 3), "\\x00\\x1F\\x7F"},
        {"\x1b[2J\r\n", "\\x1B[2J\\x0D\\x0A"},
        // C1 controls are escaped; Latin-1 letters from A0 on stand as they are.
        {"\x80\x9f\xa0\xe4\xff", QString::fromUtf8("\\x80\\x9F\u00a0\u00e4\u00ff")},
        {QByteArray(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintableBytes(c.bytes).toStdString(), c.text.toStdString());
}

// Names and texts from the system: control characters escaped by their code, everything else
// as it is; a name that is no UTF-8 shows its bytes.
TEST(PrintableName, EscapesControlsAndBytesThatAreNoText) {
    const struct {
        QByteArray name;
        QString shown;
    } cases[] = {
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"port\x1b[2J\n", "port\\x1B[2J\\x0A"},
        {"gr\xc3\xbc\xc3\x9f\x7f", QString::fromUtf8("grüß\\x7F")},
        {"\xc2\x85", "\\x85"},                 // C1 as UTF-8: one character, escaped by its code
        {"a\xff\xc3\xbc", "a\\xFF\\xC3\\xBC"}, // no UTF-8: each byte that is no printable ASCII
        {QByteArray(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrintableName(c.name).toStdString(), c.shown.toStdString());
        if (QString::fromUtf8(c.name).toUtf8() == c.name) {
            EXPECT_EQ(PrintableText(QString::fromUtf8(c.name)), c.shown);
        }
    }
}
