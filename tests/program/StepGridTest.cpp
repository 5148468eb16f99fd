#include "Exception.h"
#include "HexCodec.h"
#include "StepGrid.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// Records cells the way the window's grid holds them.
struct FakeGrid : StepGrid {
    std::map<std::pair<int, int>, QString> cells;
    int writes = 0;
    void setCell(int col, int row, const QString& text) override
    {
        cells[{col, row}] = text;
        ++writes;
    }
    QString at(int col, int row) const
    {
        auto it = cells.find({col, row});
        return it == cells.end() ? QString() : it->second;
    }
};

} // namespace

TEST(FillStepGrid, FillsRowsFromCompleteStepsOnly)
{
    struct Case {
        QByteArray program;
        quint16 n;
        int filledRows;
    };
    const Case cases[] = {
        {QByteArray("\x07\x05\x0e\x00\x01\x02", 6), 0, 0},
        {QByteArray("\x07\x05\x0e\x00\x01\x02", 6), 3, 3},
        {QByteArray("\x07\x05\x0e\x00\x01\x02\x03", 7), 3, 3}, // the odd byte shows nowhere
        {QByteArray(200, '\x11'), 100, 100},
        {QByteArray(6, '\x11'), 50, 3},          // more rows asked than the image holds
        {QByteArray(400, '\x11'), 60000, 100},   // never past row 100
        {QByteArray(), 10, 0},
    };
    for (const Case& c : cases) {
        FakeGrid grid;
        FillStepGrid(grid, StrToHex(c.program), c.n, CodeForm::HexForm);
        EXPECT_EQ(grid.writes, 3 * c.filledRows) << c.program.size() << " bytes, n=" << c.n;
        for (int r = 1; r <= c.filledRows; ++r)
            EXPECT_EQ(grid.at(0, r), QString::number(r - 1));
    }
}

TEST(FillStepGrid, ShowsCodesAsHexOrMnemonicsAndOperandsAlwaysAsHex)
{
    const QByteArray hex = StrToHex(QByteArray("\x07\x05\x0e\x00\x7f\xab\x4f\x10\xc8\x01", 10));
    FakeGrid asHex;
    FillStepGrid(asHex, hex, 5, CodeForm::HexForm);
    FakeGrid asAsm;
    FillStepGrid(asAsm, hex, 5, CodeForm::MnemonicForm);
    const char* hexCodes[] = {"07", "0E", "7F", "4F", "C8"};
    const char* names[] = {"STO", "HALT", "", "NOP", ""};
    const char* operands[] = {"05", "00", "AB", "10", "01"};
    for (int r = 1; r <= 5; ++r) {
        EXPECT_EQ(asHex.at(1, r), hexCodes[r - 1]);
        EXPECT_EQ(asAsm.at(1, r), names[r - 1]);
        EXPECT_EQ(asHex.at(2, r), operands[r - 1]);
        EXPECT_EQ(asAsm.at(2, r), operands[r - 1]);
    }
    EXPECT_EQ(asHex.at(0, 11), QString()); // no row past the program
}

TEST(FillStepGrid, MnemonicFillStopsAtABadRowWithItsNumberAlreadySet)
{
    FakeGrid grid;
    EXPECT_THROW(FillStepGrid(grid, QByteArray("0700ZZ00"), 2, CodeForm::MnemonicForm), Exception);
    EXPECT_EQ(grid.at(1, 1), "STO");
    EXPECT_EQ(grid.at(0, 2), "1");
    EXPECT_EQ(grid.cells.count({1, 2}), 0u);
    EXPECT_EQ(grid.cells.count({2, 2}), 0u);
}

TEST(ClearedProgram, IsOneHundredZeroSteps)
{
    EXPECT_EQ(ClearedProgram(), QByteArray(200, '\0'));
}
