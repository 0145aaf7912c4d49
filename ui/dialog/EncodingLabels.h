#pragma once

// The value texts of the Encoding page's sliders. Each formatter gets the slider's value and its
// label text, replaces the text (or leaves it) and answers true: no value is an error (one out of
// a formatter's range keeps the text it had), and the slider does not read the answer.

#include <cstdint>
#include <wx/string.h>

namespace tvx {

// 0..7: the x264 preset name capitalised ("Veryslow"); 8: "! Ultrafast !"; else unchanged.
bool FormatSpeedLabel(int value, wxString& text);
// "mbps" from 1 on, else "=%d kbps" with the value in kbit/s.
bool FormatBitrateLabel(double value, wxString& text);
// "=%.1f MB" below 0.1 GB, "=%d MB" below 10 GB, else "GB".
bool FormatFileSizeLabel(double value, wxString& text);
// " (Auto Mode)", " (All-Intra)", " Frames (Short)" up to 30, " Frames", " Frames (Long)" from 150.
bool FormatGopLabel(int value, wxString& text);
// A GIF step 0..18 as "10 %" .. "100 %".
bool FormatPercentLabel(int value, wxString& text);
// 0: "(Auto Mode)" padded to 30 characters; else the AAC rate rounded up to a multiple of 8,
// then " kbps / Stereo Track ".
bool FormatAudioBitrateLabel(int value, wxString& text);

// The AAC rate the dialog stores for an audio slider value: rounded up to a multiple of 8.
uint64_t RoundAudioKbps(long long value);

// floor(value * 1000) for a value that holds a whole number of thousandths: a value such as
// 8.03 must not lose a unit to the binary fraction (8030, never 8029).
long long WholeThousandths(double value);

} // namespace tvx
