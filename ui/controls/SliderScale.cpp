/*
 * Holds the pure conversions behind the slider and spin controls: slider position to value and
 * back, optionally along a power curve, choosing and applying decimals, and reading typed spin
 * text without the locale. ValueToSliderPos inverts SliderPosToValue with the reciprocal power, so
 * a position survives the round trip up to rounding.
 */
#include "ui/controls/SliderScale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace tvx {

double SliderPosToValue(const SliderScale& scale, long long pos) {
    const double span = static_cast<double>(scale.sliderMaximum - scale.sliderMinimum);
    // t is the position's share of the slider span; a zero span gives the minimum. With range 0.01
    // to 900, positions 0 to 2000 and power 3, position 1000 gives t 0.125 and a value of about
    // 112.5.
    double t = span != 0.0 ? static_cast<double>(pos - scale.sliderMinimum) / span : 0.0;
    if (scale.curve)
        t = std::pow(t, scale.power);
    return scale.minimum + (scale.maximum - scale.minimum) * t;
}

long long ValueToSliderPos(const SliderScale& scale, double value) {
    const double range = scale.maximum - scale.minimum;
    double t = range != 0.0 ? (value - scale.minimum) / range : 0.0;
    if (!(t >= 0.0)) // also catches NaN
        t = 0.0;
    t = std::min(t, 1.0);
    if (scale.curve)
        t = std::pow(t, 1.0 / scale.power);
    const double span = static_cast<double>(scale.sliderMaximum - scale.sliderMinimum);
    return std::llround(static_cast<double>(scale.sliderMinimum) + span * t);
}

long long DecimalsForValue(double value, long long extra) {
    long long decimals = 0;
    if (value < 0.1)
        decimals = 3;
    else if (value < 1.0)
        decimals = 2;
    else if (value < 10.0)
        decimals = 1;
    // Values of 100 and above get no extra decimals. With extra 1, a value of 5 gets 2 decimals
    // and a value of 250 gets 0.
    return value < 100.0 ? decimals + extra : decimals;
}

double RoundToDecimals(double value, long long decimals, double minimum, double maximum) {
    const double scale = std::pow(10.0, static_cast<double>(std::max(decimals, 0LL)));
    // Negative decimals count as 0. For 0.7 at 3 places, 700 is divided by 1000, which gives back
    // the nearest double to 0.7.
    double rounded = static_cast<double>(std::llround(value * scale)) / scale;
    if (rounded < minimum)
        rounded = minimum;
    if (rounded > maximum)
        rounded = maximum;
    return rounded;
}

namespace {

// The blanks of the C locale, as strtod skips them.
std::string_view SkipLeadingSpace(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\n\v\f\r");
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

} // namespace

std::optional<RealSpinReading> ReadRealSpinText(std::string_view typed) {
    std::string pointed(typed);
    std::replace(pointed.begin(), pointed.end(), ',', '.');
    std::string_view text = SkipLeadingSpace(pointed);
    // std::from_chars does not accept a leading "+", unlike strtod, so it is dropped here.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan"; a NaN would also slip past every range check.
    if (error != std::errc{} || !std::isfinite(value))
        return std::nullopt;
    // For "12.5 mm", 12.5 is still returned, with wholeText false.
    return RealSpinReading{value, end == text.data() + text.size()};
}

double ParseRealSpinText(std::string_view text) {
    const std::optional<RealSpinReading> reading = ReadRealSpinText(text);
    return reading ? reading->value : -1.0;
}

long long ParseIntegerSpinText(std::string_view text) {
    text = SkipLeadingSpace(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // An integer beyond the range of long long also reads as 1, because from_chars reports an
    // error for it.
    if (error != std::errc{})
        return 1;
    return value;
}

} // namespace tvx
