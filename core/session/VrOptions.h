#pragma once

#include <wx/string.h>

namespace tvx {

struct VrFacts {
    int vrMode = 1; // 1 none, 2 auto, 3..5 VR360, 6..8 VR180 (mono, left-right, top-bottom)
    bool noVrMetadata = false; // the codec writes no VR metadata (animated GIF)
    bool isPremiereFamily = false;
    int audioChannels = 0;
    bool audioMultiTrack = false;
    int ambisonicLayout = -1;
};

// The spherical video and spatial audio options of the video and mux lines. Four channels in one
// track from Premiere Pro or Media Encoder are taken as first-order ambisonics.
wxString MakeVrText(const VrFacts& facts);

} // namespace tvx
