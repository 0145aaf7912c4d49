/*
 * Exercises qmConditionalGrid and qmLinePanel inside a real frame, one window test at a time. The
 * fixture makes a frame and a panel for each test. Rows are added as qmConditionalGridItem
 * objects, and the grid becomes the panel's sizer. Tests then flip a row's visible flag and lay
 * out again, or query a size, to check grid positions, shown state, pixel placement and minimum
 * height. The last grid tests check who deletes a row's sizer.
 */
#include "tests/shared/GuiHarness.h"
#include "tests/shared/TestHost.h"
#include "ui/controls/qmConditionalGrid.h"
#include "ui/controls/qmLinePanel.h"

#include <gtest/gtest.h>
#include <memory>
#include <wx/frame.h>
#include <wx/textctrl.h>

namespace {

class GridControlsTest : public testing::Test {
protected:
    void SetUp() override {
        TVX_REQUIRE_DISPLAY();
        // Windows of parallel test processes would overlap on the one screen, and there is one
        // pointer: one window test at a time.
        screenLock = std::make_unique<tvx::test::XInputLock>();
        frame = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(0, 0), wxSize(500, 600));
        panel = new wxPanel(frame, wxID_ANY);
        frame->Show();
    }
    void TearDown() override {
        // A test that destroys the frame itself sets frame to nullptr, so teardown does not
        // destroy it a second time.
        if (frame != nullptr)
            frame->Destroy();
        // Top-level window destruction is deferred by the toolkit. Pumping lets it finish before
        // the next test starts.
        tvx::test::Pump(20);
    }

    // Builds rows "Row 1".."Row n" with a text field each; returns the grid, set on the panel.
    qmConditionalGrid* BuildGrid(int count) {
        // Row i is labelled "Row i+1", holds a text field with id 2000 + i and is given 1000 + i.
        // AddGridItem must return i, so row indices follow the order of insertion.
        auto* grid = new qmConditionalGrid(0, 12, 2, host.GetThemeColour(4), panel, 0);
        for (int i = 0; i < count; ++i) {
            auto* field = new wxTextCtrl(panel, 2000 + i, "value");
            auto row = std::make_unique<qmConditionalGridItem>(wxString::Format("Row %d", i + 1),
                                                               field, panel, &host, wxEXPAND, 0, 0,
                                                               1000 + i, false);
            EXPECT_EQ(grid->AddGridItem(std::move(row)), i);
        }
        panel->SetSizer(grid);
        return grid;
    }

    std::unique_ptr<tvx::test::XInputLock> screenLock;
    // hostObject is declared before host, so the reference binds to an object that already exists.
    std::unique_ptr<tvxHost> hostObject = tvx::test::MakeAdapterHost();
    tvxHost& host = *hostObject;
    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
};

TEST_F(GridControlsTest, HiddenRowLeavesNoGapAndLowersMinimum) {
    qmConditionalGrid* grid = BuildGrid(5);
    panel->Layout();
    // The minimum height with all five rows shown is the baseline: hiding a row must lower it, and
    // showing the row again must restore it exactly.
    const int fullHeight = grid->GetMinSize().y;
    const auto& rows = grid->Rows();

    rows[2]->visible = false;
    panel->Layout();
    tvx::test::Pump(20);
    EXPECT_LT(grid->GetMinSize().y, fullHeight);
    EXPECT_FALSE(rows[2]->label->IsShown());
    EXPECT_FALSE(rows[2]->control->IsShown());
    // Row 3 takes grid row 2, which the hidden row left free, in both of its columns.
    EXPECT_EQ(grid->GetItemPosition(rows[3]->label), wxGBPosition(2, 0));
    EXPECT_EQ(grid->GetItemPosition(rows[3]->control), wxGBPosition(2, 1));
    // Row 4 sits where row 3 sat: right under row 2.
    const wxRect row2 = rows[1]->control->GetRect();
    EXPECT_EQ(rows[3]->control->GetRect().y, row2.GetBottom() + 1);

    rows[2]->visible = true;
    panel->Layout();
    EXPECT_EQ(grid->GetMinSize().y, fullHeight);
    EXPECT_TRUE(rows[2]->label->IsShown());
    EXPECT_EQ(grid->GetItemPosition(rows[2]->label), wxGBPosition(2, 0));
    EXPECT_EQ(grid->GetItemPosition(rows[3]->label), wxGBPosition(3, 0));
}

TEST_F(GridControlsTest, FitUsesOnlyVisibleRows) {
    qmConditionalGrid* grid = BuildGrid(3);
    grid->Rows()[1]->visible = false;
    grid->Rows()[2]->visible = false;
    const wxSize oneRow = grid->GetMinSize(); // a size query alone rebuilds the rows
    grid->Rows()[1]->visible = true;
    // Showing row 1 again raises the minimum height without any Layout call.
    EXPECT_GT(grid->GetMinSize().y, oneRow.y);
}

TEST_F(GridControlsTest, SeparatorGapLabelAndControlTopToBottom) {
    auto* grid = new qmConditionalGrid(0, 12, 2, host.GetThemeColour(4), panel, 0);
    auto* first = new wxTextCtrl(panel, wxID_ANY, "first");
    auto* second = new wxTextCtrl(panel, wxID_ANY, "second");
    grid->AddGridItem(std::make_unique<qmConditionalGridItem>("First", first, panel, &host,
                                                              wxEXPAND, 0, 0, 1001, false));
    const int index = grid->AddGridItem(std::make_unique<qmConditionalGridItem>(
        "Second", second, panel, &host, wxEXPAND, 0, 4, 1002, true));
    panel->SetSizer(grid);
    panel->Layout();
    tvx::test::Pump(20);

    qmConditionalGridItem* row = grid->Rows()[index].get();
    // The first row was created with false as its last argument and shows no separator. The second
    // row, created with true, does show one.
    EXPECT_FALSE(grid->Rows()[0]->separator->IsShown());
    ASSERT_TRUE(row->separator->IsShown());
    const wxRect line = row->separator->GetRect();
    EXPECT_EQ(line.height, 1);
    // The separator line is 1 pixel tall and starts 16 pixels below the first field. The second
    // field starts 4 pixels below the line, matching the 4 passed for that row.
    EXPECT_EQ(line.y, first->GetRect().GetBottom() + 1 + 16);
    // The placement follows the plan: separator on grid row 1 spanning both columns, gap on row 2,
    // label on row 3.
    EXPECT_EQ(grid->GetItemPosition(row->separator), wxGBPosition(1, 0));
    EXPECT_EQ(grid->GetItemSpan(row->separator), wxGBSpan(1, 2));
    EXPECT_EQ(grid->GetItemPosition(row->label), wxGBPosition(3, 0));
    EXPECT_EQ(second->GetRect().y, line.GetBottom() + 1 + 4);
    // Row labels take theme colour 1 for their text and theme colour 0 for their background.
    EXPECT_EQ(row->label->GetForegroundColour(), host.GetThemeColour(1));
    EXPECT_EQ(row->label->GetBackgroundColour(), host.GetThemeColour(0));

    row->visible = false;
    panel->Layout();
    EXPECT_FALSE(row->separator->IsShown());
}

TEST_F(GridControlsTest, ControlSizerRowsShowAndHideTheirItems) {
    auto* grid = new qmConditionalGrid(0, 12, 2, host.GetThemeColour(4), panel, 0);
    auto* group = new wxBoxSizer(wxHORIZONTAL);
    auto* a = new wxTextCtrl(panel, wxID_ANY, "a");
    auto* b = new wxTextCtrl(panel, wxID_ANY, "b");
    group->Add(a);
    group->Add(b);
    grid->AddGridItem(std::make_unique<qmConditionalGridItem>("Group", group, panel, &host,
                                                              wxEXPAND, 0, 0, 1001, false));
    panel->SetSizer(grid);
    panel->Layout();
    EXPECT_TRUE(a->IsShown());
    grid->Rows()[0]->visible = false;
    panel->Layout();
    // Hiding a row whose control is a sizer hides every window inside that sizer.
    EXPECT_FALSE(a->IsShown());
    EXPECT_FALSE(b->IsShown());
    // Destroying the panel with the group out of the grid must neither leak nor double-free it.
    frame->Destroy();
    frame = nullptr;
    tvx::test::Pump(20);
}

// The settings dialog owns its row sizers and deletes them itself: released, a sizer leaves the
// grid whether its row is shown or not, and the grid never deletes it a second time.
TEST_F(GridControlsTest, ReleasedRowSizersBelongToTheCaller) {
    auto* grid = new qmConditionalGrid(0, 12, 2, host.GetThemeColour(4), panel, 0);
    wxBoxSizer* groups[2] = {new wxBoxSizer(wxHORIZONTAL), new wxBoxSizer(wxHORIZONTAL)};
    for (int i = 0; i < 2; ++i) {
        groups[i]->Add(new wxTextCtrl(panel, wxID_ANY, "a"));
        grid->AddGridItem(std::make_unique<qmConditionalGridItem>("Group", groups[i], panel, &host,
                                                                  wxEXPAND, 0, 0, 1001 + i, false));
    }
    panel->SetSizer(grid);
    grid->Rows()[1]->visible = false;
    panel->Layout();
    EXPECT_TRUE(grid->GetItem(groups[0]) != nullptr);

    for (wxBoxSizer* group : groups) {
        // Release succeeds once for a sizer held by a row, whether that row is shown or hidden.
        // After release the grid no longer finds the sizer, so the caller's delete is the only
        // one.
        EXPECT_TRUE(grid->ReleaseRowSizer(group));
        EXPECT_EQ(grid->GetItem(group), nullptr);
        EXPECT_FALSE(grid->ReleaseRowSizer(group)); // no row holds it any more
        delete group;
    }
    wxBoxSizer stranger(wxHORIZONTAL);
    // A sizer that was never added is refused, and so is nullptr.
    EXPECT_FALSE(grid->ReleaseRowSizer(&stranger));
    EXPECT_FALSE(grid->ReleaseRowSizer(nullptr));
    // Layout and destruction go on without the released sizers.
    grid->Rows()[1]->visible = true;
    panel->Layout();
    // Layout still works after both sizers are released, and showing row 1 again leaves row 0's
    // label shown.
    EXPECT_TRUE(grid->Rows()[0]->label->IsShown());
    frame->Destroy();
    frame = nullptr;
    tvx::test::Pump(20);
}

TEST_F(GridControlsTest, LinePanelsStretchAndStayOnePixel) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* horizontal = new qmLinePanel(panel, column, host.GetThemeColour(4), true, true);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    column->Add(row, 1, wxEXPAND);
    auto* vertical = new qmLinePanel(panel, row, host.GetThemeColour(4), false, true);
    panel->SetSizer(column);
    frame->SetSize(400, 300);
    panel->Layout();
    tvx::test::Pump(20);
    const wxSize client = panel->GetClientSize();
    // The horizontal line fills the client width and is 1 pixel tall. The vertical line sits in a
    // row that takes the rest of the column, so its height is the client height less that 1 pixel.
    EXPECT_EQ(horizontal->GetSize(), wxSize(client.x, 1));
    EXPECT_EQ(vertical->GetSize(), wxSize(1, client.y - 1));
    EXPECT_EQ(horizontal->GetBackgroundColour(), wxColour(24, 131, 215));
}

} // namespace
