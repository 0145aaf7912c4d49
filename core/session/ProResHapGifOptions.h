#pragma once

// Encoder options of the ProRes kinds, the two Hap kinds and animated GIF.

#include "core/session/CodecOptions.h"
#include "core/session/FramePixelKind.h"

#include <wx/string.h>

class wxCodecInfo;

namespace tvx {

// ProRes through prores_ks with a fixed quantiser per profile. Alpha goes out in 16 bits except
// from After Effects with the 8-bit choice; a 422 profile drops the alpha with a log note.
CodecOptions BuildProResOptions(const wxCodecInfo& info, bool isAfterEffects,
                                const wxString& metadataText);

// Hap and Hap Q (with or without alpha) through the encoder's own Hap encoder.
CodecOptions BuildHapOptions(const wxCodecInfo& info, const wxString& metadataText);

// Animated GIF: one filter graph scales the frames and makes a palette for each. It replaces the
// command line's filter list; a flip moves into the graph.
CodecOptions BuildGifOptions(const wxCodecInfo& info, bool flip, FramePixelKind inputPixelKind);

} // namespace tvx
