#include "core/session/FrameRateText.h"

#include "core/session/CommandText.h"

#include <cmath>

namespace tvx {

FrameRateText MakeFrameRateText(float frameRate) {
    const double rate = frameRate;
    FrameRateText result;
    const double whole = std::round(rate); // half away from zero
    if (std::fabs(rate - whole) < 1e-10 && std::fabs(whole) < 2147483647.0) {
        result.text = wxString::Format("%d", static_cast<int>(whole));
        return result;
    }
    // A single-precision 29.97 is 29.969999..., so the 1/1001 multiple is found by rounding
    // rate x 1001. Only multiples of 1000 are NTSC rates: 15.2 fps (15215.2 / 1001) is not, and
    // writing it as 15215/1001 would also rescale its time code.
    const double scaled = rate * 1001.0;
    const double multiple = std::round(scaled);
    if (std::fabs(scaled - multiple) < 0.5 && multiple != 0.0 &&
        std::fmod(multiple, 1000.0) == 0.0 && std::fabs(multiple) < 2147483647.0) {
        result.text = wxString::Format("%d/1001", static_cast<int>(multiple));
        result.ntsc = true;
        return result;
    }
    result.text = FormatFixed(rate, 6);
    return result;
}

} // namespace tvx
