#pragma once

#include <wx/string.h>

namespace tvx {

// The frame rate as the encoder's raw input and the mux read it.
struct FrameRateText {
    wxString text;
    // The rate is one of the NTSC family, written as a multiple of 1/1001: the start time code
    // is rescaled by 1000/1001 for it.
    bool ntsc = false;
};

// Whole rates as "%d"; the NTSC family (24000/1001, 30000/1001, 60000/1001 ...) as "m/1001";
// any other rate as "%.6f".
FrameRateText MakeFrameRateText(float frameRate);

} // namespace tvx
