#pragma once

#include "ui/controls/qmConditionalGridItem.h"

#include <memory>
#include <vector>
#include <wx/colour.h>
#include <wx/gbsizer.h>

class tvxHost;

// The Encoding page's sizer: every row is added once and afterwards only switched visible or
// hidden; each layout pass rebuilds the grid from the visible rows, so hidden rows leave no gap
// and do not count in the minimum size.
class qmConditionalGrid : public wxGridBagSizer {
public:
    qmConditionalGrid(int vgap, int hgap, long long columnCount, const wxColour& separatorColour,
                      wxWindow* parent, int topMargin);
    ~qmConditionalGrid() override;

    qmConditionalGrid(const qmConditionalGrid&) = delete;
    qmConditionalGrid& operator=(const qmConditionalGrid&) = delete;

    // Appends a row and returns its index (0 for the first).
    int AddGridItem(std::unique_ptr<qmConditionalGridItem> row);

    // Takes every row out of the sizer and removes the spacers, deleting no window.
    void DetachAllRows();

    // Hands a row's control sizer back to whoever made it: the sizer leaves the grid and its row
    // (which then shows no control and no longer deletes it). Returns false when no row holds it.
    bool ReleaseRowSizer(wxSizer* controlSizer);

    // wxGridBagSizer overrides CalcMin() and RepositionChildren(), so the toolkit never calls
    // RecalcSizes(); the rows are rebuilt in CalcMin(), which Layout, Fit and every size query
    // run first. RecalcSizes() rebuilds and places the rows for a caller that asks directly.
    wxSize CalcMin() override;
    void RecalcSizes() override;

    const std::vector<std::unique_ptr<qmConditionalGridItem>>& Rows() const { return rows; }

    wxWindow* parentWindow = nullptr;
    long long columnCount = 2;
    long long currentColumn = 0;
    long long currentRow = 0;
    int topMargin = 0;
    wxColour separatorColour;
    tvxHost* host = nullptr;

private:
    void RebuildVisibleRows();

    std::vector<std::unique_ptr<qmConditionalGridItem>> rows;
};
