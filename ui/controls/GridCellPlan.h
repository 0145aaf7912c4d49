#pragma once

#include <vector>

namespace tvx {

// What the conditional grid needs to know of a row to place it.
struct GridRowInput {
    bool visible = true;
    bool wantsSeparator = false;
    int gap = 0;
};

enum class GridCellKind { TopSpacer, Separator, GapSpacer, Label, Control };

struct GridCell {
    GridCellKind kind;
    int rowIndex; // index of the row record; -1 for the top margin's spacers
    int gridRow;
    int gridColumn;
    int columnSpan;
};

// The cells of one layout pass, in the order they are put into the grid: hidden rows take no
// cell at all, so they leave no empty grid row behind.
std::vector<GridCell> PlanGridCells(const std::vector<GridRowInput>& rows, int columnCount,
                                    int topMargin);

} // namespace tvx
