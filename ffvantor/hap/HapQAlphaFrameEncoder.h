#pragma once

// Encodes RGBA images into Hap Q Alpha frames, one at a time; one encoder per thread, since it
// keeps its buffers from one frame to the next.

#include "ffvantor/hap/HapFrame.h"
#include "ffvantor/hap/HapTexture.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tvx::hap {

class HapQAlphaFrameEncoder {
public:
    explicit HapQAlphaFrameEncoder(HapQAlphaSettings settings) : sections_(settings) {}

    // The frame's bytes, valid until the next call.
    std::span<const std::uint8_t> Encode(const RgbaImage& image);

private:
    TextureSectionWriter sections_;
    std::vector<std::uint8_t> colour_;
    std::vector<std::uint8_t> alpha_;
    std::vector<std::uint8_t> frame_;
};

} // namespace tvx::hap
