#pragma once

#include "program/StepGrid.h"

#include <QTableWidget>

// A string grid in the classic form: row 0 and column 0 are fixed header cells, cells are
// addressed (col, row). Row 0 is the table's header; column 0 is drawn like a header and cannot
// be selected.
class TStringGrid : public QTableWidget, public StepGrid {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget* parent = nullptr);

    int ColCount() const { return columnCount(); }
    int RowCount() const { return rowCount() + 1; }
    void SetColCount(int count);
    void SetRowCount(int count);

    QString Cells(int col, int row) const;
    void setCell(int col, int row, const QString& text) override;

private:
    QTableWidgetItem* itemAt(int col, int row, bool create);
};
