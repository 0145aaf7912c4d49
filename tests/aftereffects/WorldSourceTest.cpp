// The test host's worlds, pixel by pixel, against the pattern they stand for: the first frame drawn
// whole, the later ones redrawing the band only, in every layout the host offers.

#include "testhosts/aftereffects/WorldSource.h"

#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace tvx::aehost {
namespace {

struct LayoutCase {
    const char* name;
    WorldLayout layout;
};

// The bytes of one pixel as After Effects holds it: alpha, red, green, blue, 8 or 16 bits each
// (16-bit running 0 to 32768), premultiplied colours blended with the matte.
std::vector<std::uint8_t> PixelBytes(const WorldLayout& layout, testhost::Rgba8 c) {
    if (layout.premultiplied && c.a != 255) {
        auto blend = [&](int v, int m) {
            return std::uint8_t((v * c.a + m * (255 - c.a) + 127) / 255);
        };
        c = {blend(c.r, layout.matte.r), blend(c.g, layout.matte.g), blend(c.b, layout.matte.b),
             c.a};
    }
    const std::uint8_t argb[4] = {c.a, c.r, c.g, c.b};
    std::vector<std::uint8_t> bytes;
    for (std::uint8_t v : argb) {
        if (!layout.deep) {
            bytes.push_back(v);
            continue;
        }
        const auto word = std::uint16_t((v * 32768 + 127) / 255);
        bytes.push_back(std::uint8_t(word & 0xFF));
        bytes.push_back(std::uint8_t(word >> 8));
    }
    return bytes;
}

const LayoutCase kLayouts[] = {
    {"Plain1080p", {1920, 1080, false, false, false, {0, 0, 0, 255}, 0, false}},
    {"OddPadded", {333, 211, false, false, false, {0, 0, 0, 255}, 12, false}},
    {"DeepAlphaPadded", {161, 97, true, true, false, {0, 0, 0, 255}, 8, false}},
    {"PremultipliedOnMatte", {250, 141, false, true, true, {30, 60, 90, 255}, 0, false}},
    {"Detail", {199, 123, false, false, false, {0, 0, 0, 255}, 4, true}},
    {"Tiny", {3, 2, false, true, false, {0, 0, 0, 255}, 0, false}},
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class WorldSourcePixels : public testing::TestWithParam<LayoutCase> {};

TEST_P(WorldSourcePixels, EveryFrameIsThePatternExactly) {
    const WorldLayout& layout = GetParam().layout;
    WorldSource source(layout);
    const testhost::PatternGeometry geometry(layout.width, layout.height, layout.detail);
    const int bytesPerPixel = layout.deep ? 8 : 4;
    // Frames whose digits and bits differ in every place, drawn in this order over one world.
    for (const std::uint32_t frame : {0u, 1u, 12345u, 65535u, 7u, 99999u}) {
        const ae::World& world = source.Draw(frame);
        ASSERT_EQ(world.rowBytes, layout.width * bytesPerPixel + layout.rowPadding);
        const auto* pixels = static_cast<const std::uint8_t*>(world.data);
        for (int y = 0; y < layout.height; ++y) {
            const std::uint8_t* row = pixels + std::size_t(y) * std::size_t(world.rowBytes);
            for (int x = 0; x < layout.width; ++x) {
                const std::vector<std::uint8_t> expected =
                    PixelBytes(layout, geometry.PixelAt(x, y, frame, layout.alpha));
                ASSERT_EQ(std::memcmp(row + x * bytesPerPixel, expected.data(), expected.size()), 0)
                    << "frame " << frame << ", pixel " << x << "," << y;
            }
            for (int i = 0; i < layout.rowPadding; ++i)
                ASSERT_EQ(row[layout.width * bytesPerPixel + i], 0) << "padding of row " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, WorldSourcePixels, testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::aehost
