/*
 * Turns HH:MM:SS:FF text into a frame count from zero at the rounded nominal rate. For drop frame
 * it first refuses labels that are never shown, then subtracts the labels skipped before that
 * point.
 */
#include "testhosts/common/Timecode.h"

#include "testhosts/common/OptionValues.h"

#include <cmath>
#include <string_view>

namespace tvx::testhost {

bool ParseTimecode(const std::string& text, std::int64_t fpsNum, std::int64_t fpsDen,
                   std::int64_t& frames, bool& dropFrame) {
    // Only the fixed 11-character form is accepted, with ';' in place of the last ':' to mark drop
    // frame.
    if (text.size() != 11 || text[2] != ':' || text[5] != ':' ||
        (text[8] != ':' && text[8] != ';') || fpsNum <= 0 || fpsDen <= 0) {
        return false;
    }
    std::int64_t hh = 0, mm = 0, ss = 0, ff = 0;
    if (!ParseInt(std::string_view(text).substr(0, 2), hh) ||
        !ParseInt(std::string_view(text).substr(3, 2), mm) ||
        !ParseInt(std::string_view(text).substr(6, 2), ss) ||
        !ParseInt(std::string_view(text).substr(9, 2), ff)) {
        return false;
    }
    // The nominal rate is the frame rate rounded to the nearest integer: 30000/1001 gives 30.
    const auto nominal = std::int64_t(std::llround(double(fpsNum) / double(fpsDen)));
    dropFrame = text[8] == ';';
    if (nominal <= 0 || mm >= 60 || ss >= 60 || ff >= nominal) {
        return false;
    }
    frames = nominal * (3600 * hh + 60 * mm + ss) + ff;
    if (dropFrame) {
        if (nominal % 30 != 0) {
            return false;
        }
        // Drop frame skips the first labels of every minute except each tenth.
        const std::int64_t dropped = nominal / 15;
        if (mm % 10 != 0 && ss == 0 && ff < dropped) {
            return false;
        }
        const std::int64_t minutes = 60 * hh + mm;
        // At 30 fps, 00:10:00;00 counts 18000 labels, less 2 for each of minutes 1 to 9, giving
        // 17982.
        frames -= dropped * (minutes - minutes / 10);
    }
    return true;
}

} // namespace tvx::testhost
