/*
 * Presents a table widget as a grid whose row 0 is the horizontal header, so grid row r is table
 * row r - 1. itemAt does this translation for reading and writing and makes missing cells on
 * demand. Set the column count before the row count, because the fixed column is filled only when
 * a column exists.
 */
#include "app/TStringGrid.h"

#include <QHeaderView>

namespace {
constexpr int ColumnWidth = 64;
constexpr int RowHeight = 24;
} // namespace

TStringGrid::TStringGrid(QWidget* parent) : QTableWidget(parent) {
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultSectionSize(ColumnWidth);
    horizontalHeader()->setMinimumSectionSize(ColumnWidth);
    horizontalHeader()->setFixedHeight(RowHeight);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    verticalHeader()->setMinimumSectionSize(RowHeight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Tab leaves the grid for the next control, as in the window's tab order.
    setTabKeyNavigation(false);
}

void TStringGrid::SetColCount(int count) {
    setColumnCount(qMax(0, count));
}

// The count includes the header: 101 gives 100 table rows, while 0 and 1 give none. The cells of
// column 0 are made at once, so that they look fixed and refuse selection before any text is set.
void TStringGrid::SetRowCount(int count) {
    setRowCount(qMax(0, count - 1));
    if (columnCount() > 0) {
        for (int row = 1; row <= rowCount(); ++row)
            itemAt(0, row, true);
    }
}

// Hides the base class's itemAt, which looks cells up by pixel position. Without create, a cell
// that was not made yet gives null, as does a position outside the grid.
QTableWidgetItem* TStringGrid::itemAt(int col, int row, bool create) {
    // A row equal to rowCount() is valid, since row 0 is the header: 100 table rows allow 0 to
    // 100.
    if (col < 0 || col >= columnCount() || row < 0 || row > rowCount())
        return nullptr;
    if (row == 0) {
        QTableWidgetItem* header = horizontalHeaderItem(col);
        if (!header && create) {
            header = new QTableWidgetItem;
            setHorizontalHeaderItem(col, header);
        }
        return header;
    }
    QTableWidgetItem* cell = item(row - 1, col);
    if (!cell && create) {
        cell = new QTableWidgetItem;
        if (col == 0) {
            // The fixed column: looks like a header, takes no selection.
            cell->setFlags(Qt::ItemIsEnabled);
            // The brushes are copied when the cell is made; a later palette change does not reach
            // it.
            cell->setBackground(palette().button());
            cell->setForeground(palette().buttonText());
        } else {
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
        setItem(row - 1, col, cell);
    }
    return cell;
}

QString TStringGrid::Cells(int col, int row) const {
    // With create false itemAt changes nothing, so the const promise holds in spite of the cast.
    auto* self = const_cast<TStringGrid*>(this);
    const QTableWidgetItem* cell = self->itemAt(col, row, false);
    return cell ? cell->text() : QString();
}

void TStringGrid::setCell(int col, int row, const QString& text) {
    // A position outside the grid is ignored without a word.
    if (QTableWidgetItem* cell = itemAt(col, row, true))
        cell->setText(text);
}
