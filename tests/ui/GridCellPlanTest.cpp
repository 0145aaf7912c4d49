/*
 * Checks the layout plan that PlanGridCells makes from row descriptions, a column count and a top
 * margin. Each visible row takes a label and a control cell on its own grid row. A full-width
 * separator row and a gap row go above the row when it asks for them. A margin of 6 claims grid
 * row 0. Hidden rows take no grid rows at all, so the rows after them move up.
 */
#include "ui/controls/GridCellPlan.h"

#include <gtest/gtest.h>

using namespace tvx;

namespace {

// Looks cells up by the input row they came from, so checks do not depend on their order in the
// vector. Returns nullptr when the plan made no such cell.
const GridCell* Find(const std::vector<GridCell>& cells, GridCellKind kind, int rowIndex) {
    for (const GridCell& cell : cells) {
        if (cell.kind == kind && cell.rowIndex == rowIndex)
            return &cell;
    }
    return nullptr;
}

TEST(GridCellPlanTest, EachVisibleRowFillsOneGridRow) {
    const std::vector<GridRowInput> rows(3);
    const auto cells = PlanGridCells(rows, 2, 0);
    ASSERT_EQ(cells.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        const GridCell* label = Find(cells, GridCellKind::Label, i);
        const GridCell* control = Find(cells, GridCellKind::Control, i);
        ASSERT_TRUE(label && control);
        EXPECT_EQ(label->gridRow, i);
        EXPECT_EQ(label->gridColumn, 0);
        EXPECT_EQ(control->gridRow, i);
        EXPECT_EQ(control->gridColumn, 1);
    }
}

TEST(GridCellPlanTest, HiddenRowLeavesNoGap) {
    std::vector<GridRowInput> rows(5);
    rows[2].visible = false; // the third row
    rows[2].wantsSeparator = true;
    rows[2].gap = 4;
    const auto cells = PlanGridCells(rows, 2, 0);
    EXPECT_EQ(Find(cells, GridCellKind::Label, 2), nullptr);
    EXPECT_EQ(Find(cells, GridCellKind::Separator, 2), nullptr);
    EXPECT_EQ(Find(cells, GridCellKind::GapSpacer, 2), nullptr);
    EXPECT_EQ(Find(cells, GridCellKind::Label, 1)->gridRow, 1);
    // Row 3 moves up into grid row 2, the row the hidden row would have used.
    EXPECT_EQ(Find(cells, GridCellKind::Label, 3)->gridRow, 2);
    EXPECT_EQ(Find(cells, GridCellKind::Label, 4)->gridRow, 3);

    rows[2].visible = true;
    const auto again = PlanGridCells(rows, 2, 0);
    // Once row 2 is shown again, its separator takes grid row 2, its gap grid row 3 and its label
    // grid row 4, which pushes row 3 down to 5.
    EXPECT_EQ(Find(again, GridCellKind::Separator, 2)->gridRow, 2);
    EXPECT_EQ(Find(again, GridCellKind::Label, 2)->gridRow, 4);
    EXPECT_EQ(Find(again, GridCellKind::Label, 3)->gridRow, 5);
}

TEST(GridCellPlanTest, SeparatorThenGapThenLabelAndControl) {
    std::vector<GridRowInput> rows(2);
    rows[1].wantsSeparator = true;
    rows[1].gap = 4;
    const auto cells = PlanGridCells(rows, 2, 0);
    // Row 0 gives a label and a control. Row 1 gives one separator spanning both columns, one gap
    // spacer per column, then its label and control: 2 + 1 + 2 + 2 = 7.
    ASSERT_EQ(cells.size(), 7u);
    EXPECT_EQ(cells[2].kind, GridCellKind::Separator);
    EXPECT_EQ(cells[2].gridRow, 1);
    EXPECT_EQ(cells[2].gridColumn, 0);
    EXPECT_EQ(cells[2].columnSpan, 2);
    EXPECT_EQ(cells[3].kind, GridCellKind::GapSpacer);
    EXPECT_EQ(cells[3].gridRow, 2);
    EXPECT_EQ(cells[4].kind, GridCellKind::GapSpacer);
    EXPECT_EQ(cells[4].gridRow, 2);
    EXPECT_EQ(cells[4].gridColumn, 1);
    EXPECT_EQ(cells[5].kind, GridCellKind::Label);
    EXPECT_EQ(cells[5].gridRow, 3);
    EXPECT_EQ(cells[6].kind, GridCellKind::Control);
    EXPECT_EQ(cells[6].gridRow, 3);
}

TEST(GridCellPlanTest, TopMarginTakesFirstGridRow) {
    const std::vector<GridRowInput> rows(1);
    // The margin puts one TopSpacer in each of the 2 columns on grid row 0, so the only row's
    // label lands on grid row 1.
    const auto cells = PlanGridCells(rows, 2, 6);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].kind, GridCellKind::TopSpacer);
    EXPECT_EQ(cells[1].kind, GridCellKind::TopSpacer);
    EXPECT_EQ(cells[1].gridColumn, 1);
    EXPECT_EQ(Find(cells, GridCellKind::Label, 0)->gridRow, 1);
}

TEST(GridCellPlanTest, NoVisibleRowsGivesNoCells) {
    std::vector<GridRowInput> rows(2);
    rows[0].visible = rows[1].visible = false;
    EXPECT_TRUE(PlanGridCells(rows, 2, 0).empty());
}

} // namespace
