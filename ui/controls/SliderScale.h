#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tvx {

// How a slider's integer positions map onto a value range. The real-valued slider control has
// 2001 positions on a cubic curve, which gives the low end of wide ranges (0.01 to 900 Mbps)
// most of the travel.
struct SliderScale {
    double minimum = 0.0;
    double maximum = 0.0;
    long long sliderMinimum = 0;
    long long sliderMaximum = 0;
    bool curve = false;
    double power = 3.0;
};

// Value at slider position `pos`.
double SliderPosToValue(const SliderScale& scale, long long pos);

// Nearest slider position for `value`. Values outside the range land on the ends: the value is
// clamped before the curve's root, so an unreadable entry (-1) never gives a NaN position.
long long ValueToSliderPos(const SliderScale& scale, double value);

// Decimals shown for `value`: 3 below 0.1, 2 below 1, 1 below 10, else 0, plus `extra` below 100.
long long DecimalsForValue(double value, long long extra);

// `value` rounded half away from zero to `decimals` places, then clamped to [minimum, maximum].
// The whole number is divided by a power of ten so that 0.7 at 3 places comes back as the very
// same double, and confirming an unchanged value changes no stored byte.
double RoundToDecimals(double value, long long decimals, double minimum, double maximum);

// The number at the start of a real spin box's text, after blanks and a "+", read with "." or
// "," as decimal point whatever the locale (these numbers have no thousands separator, so a comma
// can only be the decimal point a user of a comma locale types). Nothing when the text does not
// begin with a number or the number is beyond what a double holds; "inf" and "nan" are no numbers
// a user meant to type.
struct RealSpinReading {
    double value = 0.0;
    // Nothing follows the number.
    bool wholeText = false;
};
std::optional<RealSpinReading> ReadRealSpinText(std::string_view text);

// The real spin box's text while the user types: ReadRealSpinText's number, or -1 for none.
double ParseRealSpinText(std::string_view text);

// The integer spin box's text while the user types: the base-10 integer at its start; 1 when it
// does not begin with one.
long long ParseIntegerSpinText(std::string_view text);

} // namespace tvx
