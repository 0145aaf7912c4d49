#pragma once
// What tvx-ae-host renders: the test pattern as After Effects worlds (ARGB, 8 or 16 bits per
// component) and the sound as interleaved chunks in the output spec's sample format.
//
// The picture is the shared test pattern (colour quadrants, a white corner, the frame number);
// with alpha it also holds a fully transparent patch, so a test can find alpha 0 in the file.

#include "hostapi/aftereffects/AeOutputModule.h"
#include "testhosts/common/SyntheticPattern.h"

#include <cstdint>
#include <vector>

namespace tvx::aehost {

struct WorldLayout {
    int width = 0;
    int height = 0;
    bool deep = false;  // 16 bits per component
    bool alpha = false; // the quadrants' own opacities and the transparent patch
    bool premultiplied = false;
    testhost::Rgba8 matte{0, 0, 0, 255}; // what premultiplied colours are blended with
    int rowPadding = 0;                  // bytes after each row
    bool detail = false;                 // grain over the quadrants
};

// Where the transparent patch lies: inside the top-right quadrant, clear of its centre.
testhost::Rect TransparentPatch(int width, int height);

class WorldSource {
public:
    explicit WorldSource(const WorldLayout& layout);

    // The world showing frame `frame`: the whole picture the first time, then the band only.
    const ae::World& Draw(std::uint32_t frame);

private:
    void DrawRows(int y0, int y1, std::uint32_t frame);
    void Put(std::uint8_t* pixel, testhost::Rgba8 c) const;

    WorldLayout layout_;
    testhost::PatternGeometry geometry_;
    std::vector<std::uint8_t> pixels_;
    ae::World world_{};
    bool drawn_ = false;
};

struct SoundFormat {
    int channels = 2;
    int sampleSize = 2; // bytes
    int encoding = ae::kSoundSigned;
    double rate = 48000.0;
};

// `count` interleaved samples of every channel from sample `position` on, each channel its own
// sine, in the format's bytes.
std::vector<std::uint8_t> MakeSoundChunk(const SoundFormat& format, std::int64_t position,
                                         std::uint32_t count);

} // namespace tvx::aehost
