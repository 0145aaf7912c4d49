#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tvx {

struct TabTextExtent {
    int width = 0;
    int height = 0;
};

// Measures a title in the strip's font; a client context in the strip, a stub in tests.
using TabTextMeasure = std::function<TabTextExtent(const std::string& title)>;

struct TabInput {
    bool enabled = false;
    std::string title;
};

struct TabBox {
    bool shown = false; // a disabled tab takes no space and is not drawn
    int x = 0, y = 0, width = 0, height = 0;
    int textX = 0, textY = 0;
};

struct TabStripLayout {
    float innerMargin = 0.0f;
    int tabHeight = 0;
    std::vector<TabBox> boxes; // one per input tab, same indexes
    int selectedStart = 0, selectedEnd = 0;
    bool hasSelectedSpan = false;
    int width = 0, height = 0; // the size the strip needs
};

// One pass over the tabs as the strip lays them out for both measuring and painting: the first
// tab's text height sets the inner margin and the height of every tab.
TabStripLayout LayoutTabStrip(const std::vector<TabInput>& tabs, int selection, int gap,
                              float innerMarginFactor, const TabTextMeasure& measure);

// Pointer state of the strip, updated by the measuring pass.
struct TabPointerState {
    int hovered = -1;
    bool pressed = false;
    int mouseX = 0, mouseY = 0;
    bool inside = false;
    int hit = -1;
};

// Hit-testing of the measuring pass. The hovered tab is replaced by the tab under the pointer
// but not cleared between tabs; while the button is down it sticks once set. A press on a tab
// other than the selection records it as hit.
void HitTestTabs(const TabStripLayout& layout, int selection, TabPointerState& state);

} // namespace tvx
