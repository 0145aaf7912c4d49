#pragma once

namespace tvx {

// The dialog scales its fixed sizes by the default control font against a 12-pixel design font.
double UiScaleForFontPixelHeight(int pixelHeight);

// The bottom row's height from the bold shell font: 2.5 text heights (twice the tabs' inner
// margin factor 0.75, plus one), rounded half away from zero.
int BarHeightForFontPixelHeight(int pixelHeight);

enum class ButtonLook { Normal, Hovered, Pressed };

// Background and text palette colour numbers of a themed button; the primary button is OK.
struct ButtonColours {
    int background;
    int text;
};

ButtonColours ThemedButtonColours(bool primary, ButtonLook look);

} // namespace tvx
