#include "PrintableBytes.h"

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
