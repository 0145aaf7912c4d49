#include "ui/shell/ShellMetrics.h"

#include <cmath>

namespace tvx {

double UiScaleForFontPixelHeight(int pixelHeight) {
    return pixelHeight < 1 ? 1.0 : pixelHeight / 12.0;
}

int BarHeightForFontPixelHeight(int pixelHeight) {
    return static_cast<int>(std::lround(2.5 * pixelHeight));
}

namespace {

struct ButtonColourRow {
    ButtonLook look;
    ButtonColours primary;
    ButtonColours other;
};

constexpr ButtonColourRow kButtonColours[] = {
    {ButtonLook::Normal, {4, 11}, {8, 3}},
    {ButtonLook::Hovered, {9, 11}, {2, 4}},
    {ButtonLook::Pressed, {2, 4}, {4, 8}},
};

} // namespace

ButtonColours ThemedButtonColours(bool primary, ButtonLook look) {
    for (const ButtonColourRow& row : kButtonColours) {
        if (row.look == look)
            return primary ? row.primary : row.other;
    }
    return primary ? kButtonColours[0].primary : kButtonColours[0].other;
}

} // namespace tvx
