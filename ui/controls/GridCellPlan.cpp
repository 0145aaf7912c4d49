/*
 * Turns row records into the cells of one grid layout pass. A cursor places cells left to right
 * and wraps to the next grid row after columnCount cells. Each visible row may take a separator
 * and two gap spacers, then always a label and a control.
 */
#include "ui/controls/GridCellPlan.h"

namespace tvx {

std::vector<GridCell> PlanGridCells(const std::vector<GridRowInput>& rows, int columnCount,
                                    int topMargin) {
    std::vector<GridCell> cells;
    int row = 0;
    int column = 0;
    // Each placed cell moves the cursor on one column. With columnCount 2, a label at (r,0) and
    // its control at (r,1) leave the cursor at (r+1,0).
    auto place = [&](GridCellKind kind, int rowIndex) {
        cells.push_back({kind, rowIndex, row, column, 1});
        if (++column >= columnCount) {
            column = 0;
            ++row;
        }
    };
    if (topMargin > 0) {
        place(GridCellKind::TopSpacer, -1);
        place(GridCellKind::TopSpacer, -1);
    }
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const GridRowInput& input = rows[i];
        if (!input.visible)
            continue;
        if (input.wantsSeparator) {
            // The line spans both columns; the cursor keeps its column.
            cells.push_back({GridCellKind::Separator, i, row, column, 2});
            ++row;
        }
        if (input.gap > 0) {
            place(GridCellKind::GapSpacer, i);
            place(GridCellKind::GapSpacer, i);
        }
        place(GridCellKind::Label, i);
        place(GridCellKind::Control, i);
    }
    return cells;
}

} // namespace tvx
