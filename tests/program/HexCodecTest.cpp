/*
 * Checks the hex conversion both ways: bytes to upper-case digits without separators, and hex text
 * in either case to a single byte value, with malformed text refused by an exception.
 */
#include "program/HexCodec.h"
#include "program/Exception.h"
#include "tests/support/TestValues.h"

#include <gtest/gtest.h>

TEST(StrToHex, RendersEveryByteAsTwoUpperCaseDigits) {
    struct Case {
        QByteArray bytes;
        QByteArray hex;
    };
    // Lengths are passed explicitly because a plain literal would end at its first zero byte.
    const Case cases[] = {
        {QByteArray(), QByteArray()},
        {QByteArray("\x00\x0a\xff", 3), "000AFF"},
        {QByteArray("\x07\x05\x0e\x00", 4), "07050E00"},
        {QByteArray(200, '\0'), QByteArray(400, '0')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrToHex(c.bytes), c.hex) << c.hex.constData();
}

TEST(StrToHex, CoversAllByteValues) {
    const QByteArray hex = StrToHex(allByteValues());
    ASSERT_EQ(hex.size(), 512);
    // Byte b sits at offset 2 * b: 10 becomes "a", is padded to "0a", then raised to "0A" at
    // offset 20.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(hex.mid(2 * b, 2), QByteArray::number(b, 16).rightJustified(2, '0').toUpper());
}

TEST(HexToByte, DecodesPairsAndKeepsTheLast) {
    struct Case {
        QString text;
        int value;
    };
    // "0A1B" yields 27 (0x1B); the leading pair 0A leaves no trace in the result.
    const Case cases[] = {{"7f", 127}, {"7F", 127},  {"00", 0}, {"FF", 255},
                          {"a0", 160}, {"0A1B", 27}, {"09", 9}};
    for (const Case& c : cases)
        EXPECT_EQ(HexToByte(c.text), c.value) << c.text.toStdString();
}

TEST(HexToByte, RefusesAnythingButHexPairs) {
    // U+0130 and U+0141 have the low bytes of '0' and 'A', so narrowing before the digit check
    // would accept them.
    const QString bad[] = {"G0",
                           "0G",
                           " 1",
                           "0A1",
                           "0AZZ",
                           "",
                           "1",
                           "g0",
                           QString(QChar(0x0130)) + "0", // a digit's low byte above 255 is no digit
                           QString("0") + QChar(0x0141)};
    for (const QString& text : bad) {
        try {
            HexToByte(text);
            // Reached only when nothing was thrown; the failure is not fatal, so the remaining
            // texts still run.
            ADD_FAILURE() << "accepted " << text.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "bad hex data");
        }
    }
}
