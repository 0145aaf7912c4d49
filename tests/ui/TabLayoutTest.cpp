/*
 * Checks tab-strip geometry and pointer hit testing with a stub measurer, so every number can be
 * traced by hand. LayoutTabStrip turns enabled flags and titles into boxes, a margin and a
 * selected span. HitTestTabs reads that layout and updates the hovered and hit indexes in a
 * TabPointerState.
 */
#include "ui/controls/TabLayout.h"

#include <gtest/gtest.h>

using namespace tvx;

namespace {

// Every title is 16 pixels high and its pixel width is given by its length.
TabTextExtent StubMeasure(const std::string& title) {
    // Width equals the title's length, so Title(n) makes a title exactly n pixels wide.
    return {static_cast<int>(title.size()), 16};
}

std::string Title(int width) {
    return std::string(static_cast<size_t>(width), 'x');
}

TEST(TabLayoutTest, TextHeightSetsMarginAndHeights) {
    const std::vector<TabInput> tabs = {{true, Title(50)}};
    // Text height 16 times 0.75 gives margin 12. The tab is 16 + 2 × 12 = 40 high and the strip 40
    // + 8 = 48. The box is 50 + 24 = 74 wide, and the text sits at 8 + 12 = 20 on both axes.
    const TabStripLayout layout = LayoutTabStrip(tabs, 0, 8, 0.75f, StubMeasure);
    EXPECT_FLOAT_EQ(layout.innerMargin, 12.0f);
    EXPECT_EQ(layout.tabHeight, 40);
    EXPECT_EQ(layout.height, 48);
    ASSERT_TRUE(layout.boxes[0].shown);
    EXPECT_EQ(layout.boxes[0].width, 74);
    EXPECT_EQ(layout.boxes[0].x, 8);
    EXPECT_EQ(layout.boxes[0].textX, 20);
    EXPECT_EQ(layout.boxes[0].textY, 20);
    // The text cursor ends at 8 + 12 + 74 + 8; the strip is that less the inner margin.
    EXPECT_EQ(layout.width, 90);
}

TEST(TabLayoutTest, TabsFollowEachOtherWithEightPixels) {
    const std::vector<TabInput> tabs = {{true, Title(50)}, {true, Title(30)}, {true, Title(10)}};
    // Tab 1 starts at 8 + 74 + 8 = 90 and is 30 + 24 = 54 wide, so the selected span runs from 90
    // to 144.
    const TabStripLayout layout = LayoutTabStrip(tabs, 1, 8, 0.75f, StubMeasure);
    EXPECT_EQ(layout.boxes[1].x, 8 + 74 + 8);
    EXPECT_EQ(layout.boxes[1].width, 54);
    EXPECT_EQ(layout.boxes[2].x, 8 + 74 + 8 + 54 + 8);
    EXPECT_TRUE(layout.hasSelectedSpan);
    EXPECT_EQ(layout.selectedStart, 90);
    EXPECT_EQ(layout.selectedEnd, 144);
}

TEST(TabLayoutTest, DisabledTabTakesNoSpaceAndKeepsIndexes) {
    const std::vector<TabInput> tabs = {{true, Title(50)}, {false, Title(30)}, {true, Title(10)}};
    const TabStripLayout layout = LayoutTabStrip(tabs, 2, 8, 0.75f, StubMeasure);
    // The disabled tab keeps an unshown box, so box indexes still match the input order.
    ASSERT_EQ(layout.boxes.size(), 3u);
    EXPECT_FALSE(layout.boxes[1].shown);
    EXPECT_EQ(layout.boxes[2].x, 8 + 74 + 8);
    EXPECT_EQ(layout.selectedStart, 90);

    TabPointerState state;
    state.inside = true;
    state.mouseX = 95;
    state.mouseY = 10;
    // x 95 lies in tab 2's box, which starts at 90, and hovered names it by its input index 2.
    HitTestTabs(layout, 0, state);
    EXPECT_EQ(state.hovered, 2);
}

// The first tab's text sets the margin even when that tab is disabled.
TEST(TabLayoutTest, DisabledFirstTabStillSetsMargin) {
    std::vector<TabInput> tabs = {{false, Title(50)}, {true, Title(10)}};
    const TabStripLayout layout = LayoutTabStrip(tabs, 1, 8, 0.75f, [](const std::string& t) {
        return TabTextExtent{static_cast<int>(t.size()), t.size() == 50 ? 20 : 16};
    });
    // The disabled first title is 20 high, so the margin is 15 and tab 1 is 20 + 30 = 50 high, yet
    // tab 1 still starts at x 8.
    EXPECT_FLOAT_EQ(layout.innerMargin, 15.0f);
    EXPECT_EQ(layout.boxes[1].x, 8);
    EXPECT_EQ(layout.boxes[1].height, 50);
}

struct HitCase {
    const char* name;
    int mouseX, mouseY;
    bool pressed;
    int hoveredBefore;
    int hoveredAfter;
    int hitAfter;
};

void PrintTo(const HitCase& c, std::ostream* os) {
    *os << c.name;
}

class HitTestTabsTest : public testing::TestWithParam<HitCase> {};

// In the cases below, x 82 = 8 + 74 and y 48 = 8 + 40 lie one past tab 0, so right and bottom
// edges count as outside. The gap at x 85 keeps the earlier hover. A press on tab 0, the selected
// tab here, hovers it without a hit. While pressed, hover stays on tab 0 as the hit goes to tab 1.
TEST_P(HitTestTabsTest, UpdatesHoverAndHit) {
    const HitCase& c = GetParam();
    const std::vector<TabInput> tabs = {{true, Title(50)}, {true, Title(30)}};
    const TabStripLayout layout = LayoutTabStrip(tabs, 0, 8, 0.75f, StubMeasure);
    TabPointerState state;
    state.inside = true;
    state.mouseX = c.mouseX;
    state.mouseY = c.mouseY;
    state.pressed = c.pressed;
    state.hovered = c.hoveredBefore;
    HitTestTabs(layout, 0, state);
    EXPECT_EQ(state.hovered, c.hoveredAfter);
    EXPECT_EQ(state.hit, c.hitAfter);
}

// Tab 0 covers x 8..81, tab 1 x 90..143; both y 8..47.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitTestTabsTest,
    testing::Values(HitCase{"hover_first", 8, 8, false, -1, 0, -1},
                    HitCase{"right_edge_is_outside", 82, 20, false, -1, -1, -1},
                    HitCase{"bottom_edge_is_outside", 20, 48, false, -1, -1, -1},
                    HitCase{"between_tabs_keeps_last_hovered", 85, 20, false, 1, 1, -1},
                    HitCase{"press_on_other_tab_hits_it", 100, 20, true, -1, 1, 1},
                    HitCase{"press_on_selected_tab_hits_nothing", 20, 20, true, -1, 0, -1},
                    HitCase{"hover_sticks_while_pressed", 100, 20, true, 0, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HitTestTabsTest, OutsideTheStripChangesNothing) {
    const std::vector<TabInput> tabs = {{true, Title(50)}};
    const TabStripLayout layout = LayoutTabStrip(tabs, 0, 8, 0.75f, StubMeasure);
    TabPointerState state;
    state.mouseX = 20;
    state.mouseY = 20;
    // Here inside is never set to true, and hovered stays at -1 although x 20, y 20 lies over tab
    // 0.
    HitTestTabs(layout, 0, state);
    EXPECT_EQ(state.hovered, -1);
}

} // namespace
