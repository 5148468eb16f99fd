#include "StepGrid.h"

#include "HexCodec.h"
#include "MnemonicTable.h"
#include "Step.h"

void FillStepGrid(StepGrid& grid, const QByteArray& hexImage, quint16 n, CodeForm form)
{
    // The row count comes from RxCount, which also counts bytes that are not (yet) the program:
    // never read past the last complete step nor past the grid's last row.
    const qsizetype completeSteps = hexImage.size() / 4;
    const int rows = static_cast<int>(qMin<qsizetype>(qMin<qsizetype>(n, StepRows), completeSteps));
    for (int r = 1; r <= rows; ++r) {
        const qsizetype k = 4 * qsizetype(r - 1);
        grid.setCell(0, r, QString::number(r - 1));
        const QString codeDigits = QString::fromLatin1(hexImage.constData() + k, 2);
        if (form == CodeForm::MnemonicForm)
            grid.setCell(1, r, MnemonicOf(HexToByte(codeDigits)));
        else
            grid.setCell(1, r, codeDigits);
        grid.setCell(2, r, QString::fromLatin1(hexImage.constData() + k + 2, 2));
    }
}

QByteArray ClearedProgram() { return QByteArray(MaxProgramBytes, '\0'); }
