/*
 * Checks the calculator's code-to-name table from two sides: MnemonicOf looks a name up by its
 * code, MnemonicNames lists the names without repeats. The counts in the tests hang together, 53
 * named entries with NOP among them twice giving 52 names, so adding a name to the table changes
 * both.
 */
#include "program/MnemonicTable.h"

#include <gtest/gtest.h>

TEST(MnemonicTable, HoldsTheCalculatorsNames) {
    const std::pair<int, const char*> named[] = {
        {0x00, "NOP"}, {0x01, "+"},    {0x06, "ENTER"}, {0x0C, "RETURN"}, {0x11, "X-Y"},
        {0x30, "0"},   {0x39, "9"},    {0x41, "DIM"},   {0x46, "RDN"},    {0x49, "SQR"},
        {0x4D, "e^X"}, {0x4F, "NOP"},  {0x51, "LSTX"},  {0x70, "GRD"},    {0x79, "TAN"},
        {0x07, "STO"}, {0x0E, "HALT"}, {0x44, "1/X"},   {0x10, "X^Y"},    {0x50, "PI"}};
    for (const auto& [code, name] : named)
        EXPECT_EQ(MnemonicOf(quint8(code)), QString::fromLatin1(name)) << code;
}

TEST(MnemonicTable, HasFiftyThreeShortAsciiNamesAndGapsElsewhere) {
    int nonEmpty = 0;
    for (const char* entry : MnemonicTable) {
        const QString name = QString::fromLatin1(entry);
        EXPECT_LE(name.size(), 6);
        nonEmpty += name.isEmpty() ? 0 : 1;
    }
    EXPECT_EQ(nonEmpty, 53);
    for (int code : {0x12, 0x2F, 0x3A, 0x40, 0x47, 0x48, 0x52, 0x6F, 0x7A, 0x7F, 0x80, 0x81, 0xFF})
        EXPECT_TRUE(MnemonicOf(quint8(code)).isEmpty()) << code;
}

// What completion and suggestions offer: each entry's name, once, in the table's order.
TEST(MnemonicTable, NamesEachMnemonicOnceInTheTablesOrder) {
    const QStringList names = MnemonicNames();
    // 53 entries, of which two are NOP.
    EXPECT_EQ(names.size(), 52);
    EXPECT_EQ(names.count(QStringLiteral("NOP")), 1);
    // Starts below code 0, so that NOP at 0x00 can pass as the first name.
    int lastCode = -1;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // The search restarts at 0 and so finds a name's first code: NOP counts as 0x00, not 0x4F.
        // Were it listed at its second place, the order check below would fail.
        int code = 0;
        while (code < MnemonicTableSize && MnemonicOf(quint8(code)) != name)
            ++code;
        ASSERT_LT(code, MnemonicTableSize);
        EXPECT_GT(code, lastCode);
        lastCode = code;
    }
}
