/*
 * Formats the Encoding page's slider values as label text; each formatter stands alone and keeps
 * no state. WholeThousandths and RoundAudioKbps are the arithmetic the labels share with the rest
 * of the dialog.
 */
#include "ui/dialog/EncodingLabels.h"

#include "core/model/CodecTables.h"

#include <cctype>
#include <cmath>
#include <string>

namespace tvx {

bool FormatSpeedLabel(int value, wxString& text) {
    if (value >= 0 && value <= 7) {
        std::string name = PresetNames[static_cast<size_t>(value)];
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Lower-casing every letter first leaves exactly one capital, whatever casing the table
        // uses.
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        text = wxString::FromUTF8(name);
    } else if (value == 8) {
        text = "! Ultrafast !";
    }
    return true;
}

long long WholeThousandths(double value) {
    // The sliders hand over values rounded to at most four decimals; a millionth of a unit
    // absorbs the binary representation error without reaching the next real thousandth.
    return static_cast<long long>(std::floor(value * 1000.0 + 1e-6));
}

bool FormatBitrateLabel(double value, wxString& text) {
    // From 1 on, the label only names the unit; below 1, a value of 0.5 gives "=500 kbps".
    if (value >= 1.0)
        text = "mbps";
    else
        text = wxString::Format("=%d kbps", static_cast<int>(WholeThousandths(value)));
    return true;
}

bool FormatFileSizeLabel(double value, wxString& text) {
    // For example, 0.05 gives "=50.0 MB" and 2.5 gives "=2500 MB".
    if (value < 0.1)
        text = wxString::Format("=%.1f MB", value * 1000.0);
    else if (value < 10.0)
        text = wxString::Format("=%d MB", static_cast<int>(WholeThousandths(value)));
    else
        text = "GB";
    return true;
}

bool FormatGopLabel(int value, wxString& text) {
    if (value == 0) {
        text = " (Auto Mode)";
    } else if (value == 1) {
        text = " (All-Intra)";
    } else {
        text = " Frames";
        // Values 31..149, and negative ones, get " Frames" alone.
        if (value >= 2 && value <= 30)
            text += " (Short)";
        else if (value >= 150)
            text += " (Long)";
    }
    return true;
}

bool FormatPercentLabel(int value, wxString& text) {
    // Each step adds 5 %: step 0 gives 10 %, and step 18 gives 100 %.
    text = wxString::Format("%d %%", static_cast<int>(std::lround(value * 5.0 + 10.0)));
    return true;
}

uint64_t RoundAudioKbps(long long value) {
    if (value <= 0)
        return 0;
    // Eighths are rounded up, then multiplied by 8: 130 gives ceil(16.25) = 17, so 136, while 128
    // stays 128.
    return static_cast<uint64_t>(std::floor(std::ceil(static_cast<double>(value) * 0.125) * 8.0));
}

bool FormatAudioBitrateLabel(int value, wxString& text) {
    if (value == 0)
        text = "(Auto Mode)" + wxString(' ', 19);
    else
        text = wxString::Format("%llu kbps / Stereo Track ",
                                static_cast<unsigned long long>(RoundAudioKbps(value)));
    return true;
}

} // namespace tvx
