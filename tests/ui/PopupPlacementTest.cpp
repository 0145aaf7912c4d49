#include "ui/shell/PopupPlacement.h"

#include <gtest/gtest.h>

using namespace tvx;

namespace {

struct PlacementCase {
    const char* name;
    wxSize content;
    wxSize current;
    bool fit;
    wxRect area;
    wxSize minSize;
    wxSize size;
    wxPoint position;
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class PlacePopupTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(PlacePopupTest, SizeAndPositionInsideTheArea) {
    const PlacementCase& c = GetParam();
    const PopupPlacement placed = PlacePopup(c.content, c.current, c.fit, c.area);
    EXPECT_EQ(placed.minSize, c.minSize);
    EXPECT_EQ(placed.size, c.size);
    EXPECT_EQ(placed.position, c.position);
    if (!c.area.IsEmpty() && c.size.x <= c.area.width && c.size.y <= c.area.height) {
        EXPECT_TRUE(c.area.Contains(wxRect(placed.position, placed.size)));
    }
}

// The content minimums are those the dialog measures: 992 wide at the default font (so 1024
// with the frame), about 700 high.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlacePopupTest,
    testing::Values(
        // Centred once its final size is known, not grown from a corner.
        PlacementCase{"fit_centred_on_large_screen",
                      {992, 690},
                      {400, 250},
                      true,
                      {0, 0, 1600, 1200},
                      {1024, 722},
                      {1024, 722},
                      {288, 239}},
        PlacementCase{"fit_capped_at_small_screen_with_panel",
                      {992, 702},
                      {400, 250},
                      true,
                      {0, 32, 1280, 688},
                      {1024, 688},
                      {1024, 688},
                      {128, 32}},
        PlacementCase{"fit_wider_content_than_design",
                      {1240, 640},
                      {-1, -1},
                      true,
                      {0, 0, 1280, 720},
                      {1272, 672},
                      {1272, 672},
                      {4, 24}},
        PlacementCase{"content_wider_than_screen",
                      {1400, 900},
                      {-1, -1},
                      true,
                      {0, 0, 1280, 720},
                      {1280, 720},
                      {1280, 720},
                      {0, 0}},
        PlacementCase{"stored_size_kept",
                      {992, 690},
                      {1200, 800},
                      false,
                      {0, 0, 1600, 1200},
                      {1024, 722},
                      {1200, 800},
                      {200, 200}},
        PlacementCase{"stored_size_below_minimum",
                      {992, 690},
                      {500, 300},
                      false,
                      {0, 0, 1600, 1200},
                      {1024, 722},
                      {1024, 722},
                      {288, 239}},
        PlacementCase{"stored_size_beyond_screen",
                      {992, 690},
                      {4000, 3000},
                      false,
                      {0, 0, 1280, 720},
                      {1024, 720},
                      {1280, 720},
                      {0, 0}},
        // A second display to the right: the window stays on the one it opens on.
        PlacementCase{"second_display",
                      {992, 690},
                      {-1, -1},
                      true,
                      {1920, 0, 1280, 1024},
                      {1024, 722},
                      {1024, 722},
                      {2048, 151}},
        PlacementCase{"no_display_known",
                      {992, 690},
                      {-1, -1},
                      true,
                      {0, 0, 0, 0},
                      {1024, 722},
                      {1024, 722},
                      {0, 0}}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

TEST(KeepInsideTest, MovesTheLeastThatFits) {
    const wxRect area(0, 24, 1280, 696);
    EXPECT_EQ(KeepInside({640, 387}, {1024, 721}, area), wxPoint(256, 24));
    EXPECT_EQ(KeepInside({-50, 100}, {400, 300}, area), wxPoint(0, 100));
    EXPECT_EQ(KeepInside({100, 100}, {400, 300}, area), wxPoint(100, 100));
    // Larger than the area: its top-left corner, with the title bar, stays on the screen.
    EXPECT_EQ(KeepInside({300, 300}, {1400, 800}, area), wxPoint(0, 24));
}

TEST(CentredInTest, BothAxesInsideTheArea) {
    // The frame a window manager put around the window counts: its whole size is centred.
    EXPECT_EQ(CentredIn({0, 0, 1920, 1080}, {1024, 721}), wxRect(448, 179, 1024, 721));
    EXPECT_EQ(CentredIn({0, 0, 1366, 768}, {1024, 768}), wxRect(171, 0, 1024, 768));
    // A work area that leaves room to a panel.
    EXPECT_EQ(CentredIn({0, 32, 1280, 688}, {1000, 600}), wxRect(140, 76, 1000, 600));
    // Larger than the area: no larger than it.
    EXPECT_EQ(CentredIn({0, 0, 1280, 720}, {1400, 800}), wxRect(0, 0, 1280, 720));
    // No display known: where it was asked to be made, at (0, 0).
    EXPECT_EQ(CentredIn(wxRect(), {1024, 721}), wxRect(0, 0, 1024, 721));
}

TEST(GrownHeightTest, GrowsWithinTheAreaOnly) {
    const wxRect area(0, 0, 1280, 720);
    EXPECT_EQ(GrownHeight(600, 0, area), 600);
    EXPECT_EQ(GrownHeight(600, -20, area), 600);
    EXPECT_EQ(GrownHeight(600, 80, area), 680);
    EXPECT_EQ(GrownHeight(600, 300, area), 720);
    EXPECT_EQ(GrownHeight(760, 40, area), 760); // never lower than it is
    EXPECT_EQ(GrownHeight(600, 300, wxRect()), 900);
}

} // namespace
