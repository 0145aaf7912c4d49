/*
 * Checks the shell's sizing and button-colour helpers as plain functions. The UI scale and the bar
 * height both follow a font's pixel height. The two colour numbers a button gets depend on whether
 * it is primary and on its normal, hovered or pressed look.
 */
#include "ui/shell/ShellMetrics.h"

#include <gtest/gtest.h>

using namespace tvx;

namespace {

TEST(ShellMetricsTest, UiScaleFromDefaultFont) {
    EXPECT_DOUBLE_EQ(UiScaleForFontPixelHeight(12), 1.0);
    EXPECT_DOUBLE_EQ(UiScaleForFontPixelHeight(15), 1.25);
    // Zero and negative heights fall back to scale 1.0, while 15 / 12 gives the 1.25 above.
    EXPECT_DOUBLE_EQ(UiScaleForFontPixelHeight(0), 1.0);
    EXPECT_DOUBLE_EQ(UiScaleForFontPixelHeight(-3), 1.0);
}

TEST(ShellMetricsTest, BarHeightFromBoldFont) {
    // Both cases agree with 2.5 times the font height: 12 gives 30 and 15 gives 37.5.
    EXPECT_EQ(BarHeightForFontPixelHeight(12), 30);
    EXPECT_EQ(BarHeightForFontPixelHeight(15), 38); // 37.5 rounds away from zero
}

struct ButtonCase {
    const char* name;
    bool primary;
    ButtonLook look;
    int background, text;
};

void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.name;
}

class ThemedButtonColoursTest : public testing::TestWithParam<ButtonCase> {};

TEST_P(ThemedButtonColoursTest, PaletteNumbersByState) {
    const ButtonCase& c = GetParam();
    const ButtonColours colours = ThemedButtonColours(c.primary, c.look);
    EXPECT_EQ(colours.background, c.background);
    EXPECT_EQ(colours.text, c.text);
}

// The name lambda turns each case name into the test's suffix, so names must stay unique and
// usable as identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThemedButtonColoursTest,
    testing::Values(ButtonCase{"primary_normal", true, ButtonLook::Normal, 4, 11},
                    ButtonCase{"primary_hovered", true, ButtonLook::Hovered, 9, 11},
                    ButtonCase{"primary_pressed", true, ButtonLook::Pressed, 2, 4},
                    ButtonCase{"other_normal", false, ButtonLook::Normal, 8, 3},
                    ButtonCase{"other_hovered", false, ButtonLook::Hovered, 2, 4},
                    ButtonCase{"other_pressed", false, ButtonLook::Pressed, 4, 8}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
