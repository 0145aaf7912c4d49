#pragma once

// Encoder options of the x264/x265 kinds: H.264, H.264 RGB, H.265 and H.264 YouTube.

#include "core/session/CodecOptions.h"

#include <wx/string.h>

class wxCodecInfo;

namespace tvx {

// The rate-control text: "-crf %.1f " in quality mode, else "-b:v %.3fM -maxrate %.3fM
// -bufsize %.3fM" from the bit rate, the target file size or the YouTube rule.
wxString X26xRateControlText(const wxCodecInfo& info);

// The codec text and what it adds to the filter and x264 parameter lists. `encoderLibrary` is
// "libx264", "libx264rgb" or "libx265"; `rawRgb` says that the raw input is an RGB layout.
CodecOptions BuildX26xOptions(const wxCodecInfo& info, const wxString& encoderLibrary, bool rawRgb,
                              const wxString& metadataText);

} // namespace tvx
