/*
 * Checks how a program given as hex text becomes rows of a step grid. Two bytes make a step, a
 * code and its operand; step n goes to row n + 1, with its number in column 0, the code in column
 * 1 and the operand in column 2. FakeGrid takes the window's place by overriding setCell, and the
 * tests read its cells back after FillStepGrid has run.
 */
#include "program/StepGrid.h"
#include "program/ClearedProgram.h"
#include "program/Exception.h"
#include "program/HexCodec.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// Records cells the way the window's grid holds them.
struct FakeGrid : StepGrid {
    std::map<std::pair<int, int>, QString> cells;
    void setCell(int col, int row, const QString& text) override { cells[{col, row}] = text; }
    // An unwritten cell and one set to empty text look the same here; tests that must tell them
    // apart count the key in cells.
    QString at(int col, int row) const {
        auto it = cells.find({col, row});
        return it == cells.end() ? QString() : it->second;
    }
};

} // namespace

TEST(FillStepGrid, ShowsTheCompleteStepsAndEmptiesEveryRowBelow) {
    struct Case {
        QByteArray program;
        int steps;
    };
    const Case cases[] = {
        {QByteArray(), 0},
        {QByteArray(1, '\x11'), 0},
        {QByteArray("\x07\x05\x0e\x00\x01\x02", 6), 3},
        {QByteArray("\x07\x05\x0e\x00\x01\x02\x03", 7), 3}, // the odd byte shows nowhere
        {QByteArray(200, '\x11'), 100},
        {QByteArray(400, '\x11'), 100}, // never past row 100
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program.size());
        FakeGrid grid;
        // An earlier, longer program fills every row first.
        FillStepGrid(grid, StrToHex(QByteArray(200, '\x22')), CodeForm::HexForm);
        EXPECT_EQ(FillStepGrid(grid, StrToHex(c.program), CodeForm::HexForm), c.steps);
        for (int r = 1; r <= 100; ++r) {
            // Rows past the last complete step must come out empty, or the 0x22 steps of the
            // earlier fill would still show.
            const bool step = r <= c.steps;
            ASSERT_EQ(grid.at(0, r), step ? QString::number(r - 1) : QString()) << "row " << r;
            // Row r starts at byte 2 * (r - 1): in the six-byte case row 3 takes byte 4, 01, as
            // its code and byte 5, 02, as its operand.
            const QString code = step ? StrToHex(c.program.mid(2 * (r - 1), 1)) : QString();
            const QString adr = step ? StrToHex(c.program.mid(2 * r - 1, 1)) : QString();
            ASSERT_EQ(grid.at(1, r), code) << "row " << r;
            ASSERT_EQ(grid.at(2, r), adr) << "row " << r;
        }
        EXPECT_EQ(grid.cells.count({0, 0}), 0u); // the header is never written
        EXPECT_EQ(grid.cells.count({0, 101}), 0u);
    }
}

TEST(FillStepGrid, ShowsCodesAsHexOrMnemonicsAndOperandsAlwaysAsHex) {
    const QByteArray hex = StrToHex(QByteArray("\x07\x05\x0e\x00\x7f\xab\x4f\x10\xc8\x01", 10));
    FakeGrid asHex;
    EXPECT_EQ(FillStepGrid(asHex, hex, CodeForm::HexForm), 5);
    FakeGrid asAsm;
    EXPECT_EQ(FillStepGrid(asAsm, hex, CodeForm::MnemonicForm), 5);
    const char* hexCodes[] = {"07", "0E", "7F", "4F", "C8"};
    const char* names[] = {"STO", "HALT", "", "NOP", ""};
    // The fourth operand, 10, would read X^Y as a code, so it shows that operands are not looked
    // up.
    const char* operands[] = {"05", "00", "AB", "10", "01"};
    for (int r = 1; r <= 5; ++r) {
        EXPECT_EQ(asHex.at(1, r), hexCodes[r - 1]);
        EXPECT_EQ(asAsm.at(1, r), names[r - 1]);
        EXPECT_EQ(asHex.at(2, r), operands[r - 1]);
        EXPECT_EQ(asAsm.at(2, r), operands[r - 1]);
    }
}

TEST(FillStepGrid, MnemonicFillStopsAtABadRowWithItsNumberAlreadySet) {
    FakeGrid grid;
    // ZZ, the code of row 2, throws after that row's number is set; row 1 is already filled and
    // stays.
    EXPECT_THROW(FillStepGrid(grid, QByteArray("0700ZZ00"), CodeForm::MnemonicForm), Exception);
    EXPECT_EQ(grid.at(1, 1), "STO");
    EXPECT_EQ(grid.at(0, 2), "1");
    EXPECT_EQ(grid.cells.count({1, 2}), 0u);
    EXPECT_EQ(grid.cells.count({2, 2}), 0u);
}

TEST(ClearedProgram, IsOneHundredZeroSteps) {
    EXPECT_EQ(ClearedProgram(), QByteArray(200, '\0'));
}
