/*
 * Maps the VR mode and audio layout to -vr_video and -vr_audio options. It gives a lone space when
 * neither applies or the codec writes no VR metadata.
 */
#include "core/session/VrOptions.h"

namespace tvx {
namespace {

// Modes 4 and 7 are left-right and 5 and 8 are top-bottom; every other mode, 3 and 6 included, is
// mono.
const char* StereoLayout(int vrMode) {
    switch (vrMode) {
    case 4:
    case 7:
        return "left-right";
    case 5:
    case 8:
        return "top-bottom";
    default:
        return "mono";
    }
}

} // namespace

wxString MakeVrText(const VrFacts& facts) {
    wxString text = " ";
    const bool spatialAudio =
        facts.isPremiereFamily && facts.audioChannels == 4 && !facts.audioMultiTrack;
    const bool vrVideo = facts.vrMode >= 3 && facts.vrMode <= 8;
    if (facts.noVrMetadata || (!spatialAudio && !vrVideo))
        return text;
    if (vrVideo) {
        text += "-vr_video projection=equirectangular:stereo_layout=";
        text += StereoLayout(facts.vrMode);
        // Modes 6..8 are VR180: mode 7 gives "stereo_layout=left-right:h_fov=180:v2=1:v1=0".
        text += facts.vrMode >= 6 ? ":h_fov=180:v2=1:v1=0" : ":v2=0:v1=1";
    } else {
        // With audio only, the leading space goes and the text starts " -vr_audio".
        text.clear();
    }
    if (spatialAudio) {
        text += " -vr_audio type=periphonic";
        // Layout 0 keeps the channel order; any other layout swaps the last two channels.
        text += facts.ambisonicLayout == 0 ? ":channel_map=0,1,2,3" : ":channel_map=0,1,3,2";
    }
    return text;
}

} // namespace tvx
