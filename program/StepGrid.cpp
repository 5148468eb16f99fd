/*
 * Writes a program given as hexadecimal digits into a grid, one row per step, and blanks the rows
 * left over.
 */
#include "program/StepGrid.h"

#include "program/HexCodec.h"
#include "program/MnemonicTable.h"

int FillStepGrid(StepGrid& grid, const QByteArray& hexImage, CodeForm form) {
    // The division drops an incomplete step: 10 digits give 2 steps.
    const int steps = static_cast<int>(qMin<qsizetype>(hexImage.size() / 4, StepRows));
    for (int r = 1; r <= steps; ++r) {
        // Row 1 is step 0, so row 3 starts at digit 8.
        const qsizetype k = 4 * qsizetype(r - 1);
        grid.setCell(0, r, QString::number(r - 1));
        // In mnemonic form a code without a name leaves its cell empty.
        const QString codeDigits = QString::fromLatin1(hexImage.constData() + k, 2);
        if (form == CodeForm::MnemonicForm)
            grid.setCell(1, r, MnemonicOf(HexToByte(codeDigits)));
        else
            grid.setCell(1, r, codeDigits);
        grid.setCell(2, r, QString::fromLatin1(hexImage.constData() + k + 2, 2));
    }
    for (int r = steps + 1; r <= StepRows; ++r) {
        for (int col = 0; col < 3; ++col)
            grid.setCell(col, r, QString());
    }
    return steps;
}
