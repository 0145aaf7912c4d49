#pragma once

// What the encoder writes into a finished .mov or .mp4 besides what ffmpeg wrote: stock ffmpeg
// has no way to write spherical video or spatial audio metadata from raw input, and drops
// unknown QuickTime keys such as the alpha tag.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tvx::ffvantor {

enum class StereoLayout { Mono, LeftRight, TopBottom };

struct SphericalVideo {
    StereoLayout layout = StereoLayout::Mono;
    // Only the front half of the sphere was filmed (VR180): the picture covers the middle half
    // of the equirectangular frame.
    bool halfSphere = false;
    bool version1 = false; // the XML 'uuid' box in the video track
    bool version2 = false; // 'st3d' and 'sv3d' in the video sample description
};

// First-order ambisonics in ACN order with SN3D normalisation; channelMap[i] is the file
// channel that carries ambisonic component i.
struct SpatialAudio {
    std::array<std::uint32_t, 4> channelMap{0, 1, 2, 3};
};

struct OutputMetadata {
    std::optional<SphericalVideo> video;
    std::optional<SpatialAudio> audio;
    std::optional<std::string> alphaTag; // the value of the QuickTime key "adobe_alpha"

    bool Empty() const { return !video && !audio && !alphaTag; }
};

} // namespace tvx::ffvantor
