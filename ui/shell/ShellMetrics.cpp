/*
 * Turns the default font's pixel height into the dialog's scale factor and bottom-bar height. It
 * also looks up a themed button's palette colour numbers in a table keyed by look.
 */
#include "ui/shell/ShellMetrics.h"

#include "core/host/ovsHost.h"

#include <cmath>

namespace tvx {

double UiScaleForFontPixelHeight(int pixelHeight) {
    // For example, 15 pixels gives 1.25; a height below 1 falls back to 1.0.
    return pixelHeight < 1 ? 1.0 : pixelHeight / 12.0;
}

int BarHeightForFontPixelHeight(int pixelHeight) {
    // For example, 13 pixels gives 32.5, which rounds to 33.
    return static_cast<int>(std::lround(2.5 * pixelHeight));
}

namespace {

struct ButtonColourRow {
    ButtonLook look;
    ButtonColours primary;
    ButtonColours other;
};

constexpr ButtonColourRow kButtonColours[] = {
    {ButtonLook::Normal,
     {ovsHost::kAccentColour, ovsHost::kAccentTextColour},
     {ovsHost::kButtonFaceColour, ovsHost::kButtonTextColour}},
    {ButtonLook::Hovered,
     {ovsHost::kAccentHoveredColour, ovsHost::kAccentTextColour},
     {ovsHost::kDarkFaceColour, ovsHost::kAccentColour}},
    {ButtonLook::Pressed,
     {ovsHost::kDarkFaceColour, ovsHost::kAccentColour},
     {ovsHost::kAccentColour, ovsHost::kButtonFaceColour}},
};

} // namespace

ButtonColours ThemedButtonColours(bool primary, ButtonLook look) {
    for (const ButtonColourRow& row : kButtonColours) {
        if (row.look == look)
            return primary ? row.primary : row.other;
    }
    // A look missing from the table falls back to the Normal row.
    return primary ? kButtonColours[0].primary : kButtonColours[0].other;
}

} // namespace tvx
