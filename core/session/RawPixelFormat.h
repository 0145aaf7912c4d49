#pragma once

#include "core/session/FramePixelKind.h"

namespace tvx {

// The encoder's name for the raw frames on its standard input, by output FramePixelKind.
struct RawPixelFormat {
    const char* name;
    bool rgb; // an RGB layout: x264/x265 convert it to YUV with an explicit matrix
};

RawPixelFormat RawPixelFormatFor(FramePixelKind outputPixelKind);

} // namespace tvx
