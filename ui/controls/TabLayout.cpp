/*
 * Lays the tab boxes out left to right and hit-tests the pointer against them. Both use one
 * TabStripLayout, so painting and measuring agree on where each tab is. A disabled tab keeps its
 * entry with shown false and moves no cursor.
 */
#include "ui/controls/TabLayout.h"

#include <cmath>

namespace tvx {

namespace {

int RoundHalfAway(double v) {
    return static_cast<int>(std::lround(v));
}

} // namespace

TabStripLayout LayoutTabStrip(const std::vector<TabInput>& tabs, int selection, int gap,
                              float innerMarginFactor, const TabTextMeasure& measure) {
    TabStripLayout layout;
    layout.boxes.resize(tabs.size());
    int x = gap;
    const int y = gap;
    int textX = gap;
    int textY = gap;
    for (size_t i = 0; i < tabs.size(); ++i) {
        const TabTextExtent extent = measure(tabs[i].title);
        // The first tab is measured even when it is disabled, and it sets the margin for all tabs.
        // A height of 14 with factor 0.5 gives margin 7 and tab height 28.
        if (i == 0) {
            layout.innerMargin = static_cast<float>(extent.height) * innerMarginFactor;
            textX += RoundHalfAway(layout.innerMargin);
            textY += RoundHalfAway(layout.innerMargin);
            layout.tabHeight = RoundHalfAway(2.0 * layout.innerMargin + extent.height);
        }
        if (!tabs[i].enabled)
            continue;
        const int width = RoundHalfAway(2.0 * layout.innerMargin + extent.width);
        TabBox& box = layout.boxes[i];
        box = {true, x, y, width, layout.tabHeight, textX, textY};
        if (static_cast<int>(i) == selection) {
            layout.hasSelectedSpan = true;
            layout.selectedStart = x;
            layout.selectedEnd = x + width;
        }
        // Tabs are always 8 pixels apart, whatever the gap.
        x += width + 8;
        textX += width + 8;
    }
    // textX ends one rounded margin plus 8 past the last shown tab's right edge. Subtracting the
    // margin leaves about that edge plus 8, truncated.
    layout.width = static_cast<int>(static_cast<float>(textX) - layout.innerMargin);
    layout.height = gap + layout.tabHeight;
    return layout;
}

void HitTestTabs(const TabStripLayout& layout, int selection, TabPointerState& state) {
    if (!state.inside)
        return;
    for (size_t i = 0; i < layout.boxes.size(); ++i) {
        const TabBox& box = layout.boxes[i];
        if (!box.shown)
            continue;
        const bool contains = state.mouseX >= box.x && state.mouseX < box.x + box.width &&
                              state.mouseY >= box.y && state.mouseY < box.y + box.height;
        if (!contains)
            continue;
        const int index = static_cast<int>(i);
        // While the button is down, an already set hover is kept. hit takes only the first pressed
        // tab that is not the selection.
        if (state.hovered == -1 || !state.pressed)
            state.hovered = index;
        if (state.pressed && index != selection && state.hit == -1)
            state.hit = index;
    }
}

} // namespace tvx
