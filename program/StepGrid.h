#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// What the step view needs of a grid: cell (col, row) with row 0 the header and rows 1..100
// the steps 0..99.
class StepGrid {
public:
    virtual ~StepGrid() = default;
    virtual void setCell(int col, int row, const QString& text) = 0;
};

enum class CodeForm { HexForm, MnemonicForm };

constexpr int StepRows = 100;

// Shows the program whose hexadecimal form is hexImage: its complete steps (four digits each, at
// most 100) in rows 1..n, every row below them empty, so no step of an earlier program stays in
// view. A trailing odd byte is no step and shows nowhere. Returns n, the steps shown.
int FillStepGrid(StepGrid& grid, const QByteArray& hexImage, CodeForm form);
