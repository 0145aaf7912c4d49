/*
 * Measures how far the pointer lies from each rectangle of the hover map and picks the nearest
 * one's id. The sums and squares are done in 64-bit integers, so rectangle edges near the int
 * limits cannot overflow.
 */
#include "ui/dialog/HoverRect.h"

#include <algorithm>

namespace tvx {

long long HoverDistance(const HoverRect& rect, int mx, int my) {
    const long long right = static_cast<long long>(rect.x) + rect.width;
    const long long bottom = static_cast<long long>(rect.y) + rect.height;
    // At most one of the two terms is positive. For example, with x 10 and width 20, right is 30:
    // mx 33 gives dx 3, mx 5 gives dx 5, and mx 20 gives 0.
    const long long dx =
        std::max(0LL, mx - right) + std::max(0LL, static_cast<long long>(rect.x) - mx);
    const long long dy =
        std::max(0LL, my - bottom) + std::max(0LL, static_cast<long long>(rect.y) - my);
    return dx * dx + dy * dy;
}

int PickHoverId(const HoverRect* rects, int count, int mx, int my) {
    if (rects == nullptr || count <= 0)
        return kHoverNoMap;
    int best = 0;
    long long bestDistance = HoverDistance(rects[0], mx, my);
    for (int i = 1; i < count; ++i) {
        const long long distance = HoverDistance(rects[i], mx, my);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return bestDistance < 9 ? rects[best].id : kHoverNearNoControl;
}

} // namespace tvx
