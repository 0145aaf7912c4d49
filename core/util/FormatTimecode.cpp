#include "core/util/FormatTimecode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Two frames at 29.97 frames per second, dropped for every minute that is not a tenth minute.
constexpr double kDroppedSecondsPerMinute = 0.06673333333333333;

// The largest frame count the frame field can show (it is an unsigned 32-bit number).
constexpr double kMaxFrameRate = 4294967295.0;

} // namespace

wxString FormatTimecode(const Rational& time, double frameRate, bool dropFrame, bool applyDrop) {
    const bool negative = time.numerator < 0;
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(time.numerator)
                                        : static_cast<uint64_t>(time.numerator);
    // A time without a denominator has no length: show it as 0.
    double seconds = time.denominator == 0
                         ? 0.0
                         : static_cast<double>(magnitude) / static_cast<double>(time.denominator);
    double whole = std::floor(seconds);

    if (dropFrame && applyDrop) {
        const uint64_t minutes = static_cast<uint64_t>(whole) / 60;
        seconds += static_cast<double>(minutes - minutes / 10) * kDroppedSecondsPerMinute;
        whole = std::floor(seconds);
    }

    double rate = 0.0;
    if (std::isfinite(frameRate) && frameRate > 0.0) {
        rate = std::min(std::round(frameRate), kMaxFrameRate);
    }
    double frames = std::floor(rate * (seconds - whole) + 0.1);
    uint32_t wholeSeconds = static_cast<uint32_t>(static_cast<uint64_t>(whole));
    // Rounding up the fraction may reach a whole second: it belongs to the seconds field.
    if (rate > 0.0 && frames >= rate) {
        frames -= rate;
        ++wholeSeconds;
    }
    const unsigned long frameNumber = frames > 0.0 ? static_cast<unsigned long>(frames) : 0;

    const unsigned long hours = wholeSeconds / 3600;
    const unsigned long mins = (wholeSeconds % 3600) / 60;
    const unsigned long secs = wholeSeconds % 60;

    char frameText[32];
    const char* frameFormat = frameRate >= 100.0 ? "%03lu" : frameRate >= 10.0 ? "%02lu" : "%lu";
    std::snprintf(frameText, sizeof frameText, frameFormat, frameNumber);

    char text[96];
    std::snprintf(text, sizeof text, "%s%02lu:%02lu:%02lu%s%s", negative ? "-" : "", hours, mins,
                  secs, dropFrame ? "." : ":", frameText);
    return wxString::FromUTF8(text);
}
