/*
 * Works out where the settings dialog goes and how large it is, from the content's minimum size
 * and the screen area. PlacePopup first derives the minimum (content plus frame, capped by the
 * area), then picks the size, then gets the position from CentredIn, which in turn clamps through
 * KeepInside. A limit or extent of 0 or less caps nothing.
 */
#include "ui/shell/PopupPlacement.h"

#include <algorithm>

namespace tvx {

namespace {

// `value` no larger than `limit`; a limit of 0 or less limits nothing.
int AtMost(int value, int limit) {
    return limit > 0 ? std::min(value, limit) : value;
}

int FrameAround(int minimum) {
    // Summing in long long keeps a huge minimum from overflowing, and the result is capped at 1 <<
    // 20. A negative minimum counts as 0, so -5 gives 32.
    const long long sum = static_cast<long long>(std::max(minimum, 0)) + kPopupFrameMargin;
    return static_cast<int>(std::min<long long>(sum, 1 << 20));
}

int CentredOn(int start, int extent, int size) {
    // For example, start 0, extent 1920 and size 1000 give 460.
    return start + (extent - size) / 2;
}

int Inside(int position, int size, int start, int extent) {
    if (extent <= 0)
        return position;
    // Larger than the area: the top-left corner (title bar) stays on the screen.
    const int last = std::max(start, start + extent - size);
    return std::clamp(position, start, last);
}

} // namespace

PopupPlacement PlacePopup(wxSize contentMinimum, wxSize current, bool fit, const wxRect& area) {
    PopupPlacement placement;
    placement.minSize = wxSize(AtMost(FrameAround(contentMinimum.x), area.width),
                               AtMost(FrameAround(contentMinimum.y), area.height));
    if (fit) {
        placement.size = placement.minSize;
    } else {
        const auto between = [](int value, int minimum, int limit) {
            // With current 500, minimum 700 and limit 1000, the result is 700.
            return AtMost(std::max(value, minimum), limit);
        };
        placement.size = wxSize(between(current.x, placement.minSize.x, area.width),
                                between(current.y, placement.minSize.y, area.height));
    }
    placement.position = CentredIn(area, placement.size).GetPosition();
    return placement;
}

wxRect CentredIn(const wxRect& area, wxSize size) {
    if (area.IsEmpty())
        return wxRect(wxPoint(0, 0), size);
    size = wxSize(AtMost(size.x, area.width), AtMost(size.y, area.height));
    const wxPoint centred(CentredOn(area.x, area.width, size.x),
                          CentredOn(area.y, area.height, size.y));
    return wxRect(KeepInside(centred, size, area), size);
}

wxPoint KeepInside(wxPoint position, wxSize size, const wxRect& area) {
    return wxPoint(Inside(position.x, size.x, area.x, area.width),
                   Inside(position.y, size.y, area.y, area.height));
}

int GrownHeight(int height, int missing, const wxRect& area) {
    if (missing <= 0)
        return height;
    // With height 600, missing 300 and area height 800, this gives 800. With area height 500 it
    // stays 600, because it never shrinks.
    return std::max(height, AtMost(height + missing, area.height));
}

} // namespace tvx
