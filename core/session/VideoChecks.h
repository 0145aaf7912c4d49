#pragma once

// The checks the video launch makes before it starts the encoder, each giving the message that
// is logged and reported, or an empty text when the settings pass.

#include <wx/string.h>

namespace tvx {

// Only the x264/x265 kinds (1, 2, 3, 14) may go into an MP4; every container takes kinds 1..15.
wxString ContainerCheckMessage(int container, int codecKind);

// Field order 3 (neither progressive nor one of the two field orders) cannot be encoded.
wxString InterlaceCheckMessage(int fieldOrder);

// Subsampled chroma needs even sizes: 4:2:0 both, 4:2:2 the width, RGB and 4:4:4 neither.
// Callers skip the check for ProRes and animated GIF, which take odd sizes.
wxString OddSizeMessage(int width, int height, bool fullChroma, bool chroma422,
                        const wxString& chromaName);

} // namespace tvx
