#pragma once

// The help panel's hover map: the rectangles of the current page's controls in the dialog's
// client coordinates, and which control the pointer points at.

namespace tvx {

struct HoverRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int id = -1;
};

// Squared distance from (mx, my) to the rectangle; 0 inside it.
long long HoverDistance(const HoverRect& rect, int mx, int my);

// What PickHoverId answers when the pointer is near no control, and for an empty map. Neither is
// a control's id.
inline constexpr int kHoverNearNoControl = 1;
inline constexpr int kHoverNoMap = -1;

// The id under the pointer: the first rectangle with the smallest distance wins (a later one must
// be strictly nearer); its id when the pointer is inside or less than three pixels away (squared
// distance below 9), else kHoverNearNoControl; kHoverNoMap for an empty map.
int PickHoverId(const HoverRect* rects, int count, int mx, int my);

} // namespace tvx
