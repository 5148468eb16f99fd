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

// Fills rows 1..n from hexImage, four digits per step. Rows that no complete step in hexImage
// reaches, and rows past 100, are left as they are.
void FillStepGrid(StepGrid& grid, const QByteArray& hexImage, quint16 n, CodeForm form);

// Clear's program: 100 steps of zeros.
QByteArray ClearedProgram();
