/*
 * A grid-bag sizer whose rows can be hidden without leaving empty grid rows. It owns the row
 * records. At every size calculation it detaches all items, shows or hides each row's windows,
 * asks PlanGridCells where the visible rows' cells go, and adds those items again. The cursor
 * fields end one cell past the last placed cell.
 */
#include "ui/controls/qmConditionalGrid.h"

#include "ui/controls/GridCellPlan.h"
#include "ui/controls/qmLinePanel.h"

qmConditionalGrid::qmConditionalGrid(int vgap, int hgap, long long columns, const wxColour& colour,
                                     wxWindow* parent, int margin)
    : wxGridBagSizer(vgap, hgap), parentWindow(parent), columnCount(columns), topMargin(margin),
      separatorColour(colour) {}

qmConditionalGrid::~qmConditionalGrid() {
    DetachAllRows();
    // Last row first, the reverse of their making.
    while (!rows.empty())
        rows.pop_back();
}

int qmConditionalGrid::AddGridItem(std::unique_ptr<qmConditionalGridItem> row) {
    // Each row gets a separator line of its own. It is shown only while the row is visible and
    // wants one.
    row->separator = new qmLinePanel(parentWindow, nullptr, separatorColour, true, false);
    rows.push_back(std::move(row));
    // The returned index is the row's place in rows, the same index that GridCell.rowIndex uses.
    return static_cast<int>(rows.size()) - 1;
}

void qmConditionalGrid::DetachAllRows() {
    // Walk the sizer's own items, not the row records: a window the page destroyed has already
    // taken itself out, and its pointer in a row record is stale.
    while (!GetChildren().IsEmpty()) {
        wxSizerItem* item = GetChildren().GetLast()->GetData();
        // The last item is taken each time, so the indexes stay valid. A spacer is neither a
        // window nor a sizer, so it is removed by its index, which is the last one.
        if (item->IsWindow())
            Detach(item->GetWindow());
        else if (item->IsSizer())
            Detach(item->GetSizer());
        else
            Remove(static_cast<int>(GetChildren().GetCount()) - 1);
    }
    for (const auto& row : rows)
        row->detached = true;
}

bool qmConditionalGrid::ReleaseRowSizer(wxSizer* controlSizer) {
    for (const auto& row : rows) {
        // Only a row whose control is this very sizer matches. A null sizer matches no row and
        // returns false.
        if (!row->controlIsSizer || row->controlSizer != controlSizer || controlSizer == nullptr)
            continue;
        // Whatever the row's flag says: a sizer left in the grid would be deleted with it.
        Detach(controlSizer);
        row->controlSizer = nullptr;
        return true;
    }
    return false;
}

void qmConditionalGrid::RebuildVisibleRows() {
    DetachAllRows();
    std::vector<tvx::GridRowInput> inputs;
    inputs.reserve(rows.size());
    for (const auto& row : rows) {
        // Hidden rows stay marked detached. Visible rows are unmarked because their cells are
        // added again below.
        row->detached = !row->visible;
        row->label->Show(row->visible);
        if (row->controlIsSizer && row->controlSizer != nullptr)
            row->controlSizer->ShowItems(row->visible);
        else if (row->control != nullptr)
            row->control->Show(row->visible);
        const bool separatorShown = row->visible && row->separatorWanted;
        row->separator->Show(separatorShown);
        inputs.push_back({row->visible, row->separatorWanted, row->gap});
    }

    // With 2 columns, a top margin and one visible row with a gap: the top spacers go at (0,0) and
    // (0,1), the gap spacers at (1,0) and (1,1), the label at (2,0) and the control at (2,1).
    const auto cells = tvx::PlanGridCells(inputs, static_cast<int>(columnCount), topMargin);
    for (const tvx::GridCell& cell : cells) {
        const wxGBPosition at(cell.gridRow, cell.gridColumn);
        const wxGBSpan span(1, cell.columnSpan);
        switch (cell.kind) {
        case tvx::GridCellKind::TopSpacer:
            Add(1, topMargin, at, span);
            break;
        case tvx::GridCellKind::GapSpacer:
            Add(1, rows[cell.rowIndex]->gap, at, span);
            break;
        case tvx::GridCellKind::Separator:
            // The separator gets a 16-pixel top border above its line.
            Add(rows[cell.rowIndex]->separator, at, span, wxEXPAND | wxTOP, 16);
            break;
        case tvx::GridCellKind::Label:
            Add(rows[cell.rowIndex]->label, at, span, wxTOP, 0);
            break;
        case tvx::GridCellKind::Control: {
            const qmConditionalGridItem& row = *rows[cell.rowIndex];
            if (row.controlIsSizer && row.controlSizer != nullptr)
                Add(row.controlSizer, at, span, row.controlFlags, row.controlBorder);
            else if (row.control != nullptr)
                Add(row.control, at, span, row.controlFlags, row.controlBorder);
            break;
        }
        }
    }
    // The cursor ends one cell past the last placed one.
    currentRow = currentColumn = 0;
    if (!cells.empty()) {
        currentRow = cells.back().gridRow;
        currentColumn = cells.back().gridColumn + 1;
        if (currentColumn >= columnCount) {
            currentColumn = 0;
            ++currentRow;
        }
    }
}

wxSize qmConditionalGrid::CalcMin() {
    RebuildVisibleRows();
    // Because the rows are rebuilt first, the minimum size counts only the visible rows.
    return wxGridBagSizer::CalcMin();
}

void qmConditionalGrid::RecalcSizes() {
    RebuildVisibleRows();
    // The base class's CalcMin is called directly, so the rows are not rebuilt a second time
    // before the children are placed.
    wxGridBagSizer::RepositionChildren(wxGridBagSizer::CalcMin());
}
