// Hap Q Alpha frames as ffmpeg's own Hap decoder reads them: every compressor and chunk count the
// sessions ask for, sizes that are not a multiple of 4, both channel orders; colours held to
// ffmpeg's own Hap Q, alpha exact where a patch is fully transparent or opaque.

#include "HapReference.h"
#include "ffvantor/hap/HapFrame.h"
#include "ffvantor/hap/HapQAlphaFrameEncoder.h"

#include <gtest/gtest.h>
#include <set>

namespace tvx::test::hap_codec {
namespace {

using hap::ChannelOrder;
using hap::SecondStage;

// Where the test picture is fully transparent and fully opaque (block-aligned, so the textures
// hold them exactly).
struct Patches {
    int clearX0, clearY0, clearX1, clearY1;
    int opaqueX0, opaqueY0, opaqueX1, opaqueY1;
};

Patches PatchesOf(int width, int height) {
    return {width / 2 & ~3, 0, width, height / 2 & ~3, 0, height / 2 & ~3, width / 2 & ~3, height};
}

// Smooth colours and alpha with hard edges, a patch of each kind of alpha, and a corner of noise
// that no texture compresses well.
Picture TestPicture(int width, int height) {
    Picture p{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    const Patches patches = PatchesOf(width, height);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = &p.rgba[4 * (std::size_t(y) * width + x)];
            px[0] = std::uint8_t(255 * x / std::max(1, width - 1));
            px[1] = std::uint8_t(255 * y / std::max(1, height - 1));
            px[2] = std::uint8_t((x / 8 + y / 8) % 2 ? 200 : 30);
            px[3] = std::uint8_t(64 + 127 * (x + y) / std::max(1, width + height - 2));
            if (x < width / 4 && y < height / 4) {
                noise = noise * 1664525u + 1013904223u;
                px[0] = std::uint8_t(noise >> 24);
                px[1] = std::uint8_t(noise >> 16);
                px[2] = std::uint8_t(noise >> 8);
            }
            if (x >= patches.clearX0 && x < patches.clearX1 && y >= patches.clearY0 &&
                y < patches.clearY1)
                px[3] = 0;
            if (x >= patches.opaqueX0 && x < patches.opaqueX1 && y >= patches.opaqueY0 &&
                y < patches.opaqueY1)
                px[3] = 255;
        }
    }
    return p;
}

Picture SwapRedAndBlue(Picture p) {
    for (std::size_t i = 0; i < p.rgba.size(); i += 4)
        std::swap(p.rgba[i], p.rgba[i + 2]);
    return p;
}

struct FrameCase {
    const char* name;
    int width, height;
    SecondStage compressor;
    int chunks;
    ChannelOrder order;
    double lowestPsnr; // a block holds four colours: a tiny picture of full ramps keeps less
};

void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.name;
}

class HapQAlphaFrameTest : public testing::TestWithParam<FrameCase> {};

TEST_P(HapQAlphaFrameTest, DecodesToThePictureWithItsAlpha) {
    const FrameCase& c = GetParam();
    const Picture source = TestPicture(c.width, c.height);
    const Picture given = c.order == ChannelOrder::Bgra ? SwapRedAndBlue(source) : source;
    hap::RgbaImage image = given.Image();
    image.order = c.order;
    hap::HapQAlphaFrameEncoder encoder({c.compressor, c.chunks});
    const auto frame = encoder.Encode(image);

    std::string error;
    const Picture decoded = DecodeHap(frame, c.width, c.height, "HapM", error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(decoded.width, c.width);
    ASSERT_EQ(decoded.height, c.height);

    const Patches patches = PatchesOf(c.width, c.height);
    int worstAlpha = 0;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const int got = decoded.At(x, y)[3];
            const int want = source.At(x, y)[3];
            if (want == 0 && x >= patches.clearX0 && y < patches.clearY1) {
                ASSERT_EQ(got, 0) << "transparent at " << x << "," << y;
            }
            if (want == 255 && x < patches.opaqueX1 && y >= patches.opaqueY0) {
                ASSERT_EQ(got, 255) << "opaque at " << x << "," << y;
            }
            worstAlpha = std::max(worstAlpha, std::abs(got - want));
        }
    }
    // Eight levels between two end points a block: a smooth ramp loses little.
    EXPECT_LE(worstAlpha, 12);
    EXPECT_GT(ColourPsnr(decoded, source), c.lowestPsnr);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, HapQAlphaFrameTest,
    testing::Values(
        FrameCase{"SnappyOneChunk", 96, 64, SecondStage::Snappy, 1, ChannelOrder::Rgba, 28},
        FrameCase{"SnappyFourChunks", 96, 64, SecondStage::Snappy, 4, ChannelOrder::Rgba, 28},
        FrameCase{"NoCompressor", 96, 64, SecondStage::None, 1, ChannelOrder::Rgba, 28},
        FrameCase{"NoCompressorIgnoresChunks", 96, 64, SecondStage::None, 8, ChannelOrder::Rgba,
                  28},
        FrameCase{"BgraPixels", 96, 64, SecondStage::Snappy, 2, ChannelOrder::Bgra, 28},
        FrameCase{"OddSizePaddedToBlocks", 67, 37, SecondStage::Snappy, 3, ChannelOrder::Rgba, 15},
        FrameCase{"SmallerThanOneBlock", 3, 2, SecondStage::Snappy, 1, ChannelOrder::Rgba, 15},
        FrameCase{"MoreChunksThanBlocks", 8, 4, SecondStage::Snappy, 64, ChannelOrder::Rgba, 15}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// Rectangles of flat, saturated colours, as titles and graphics have them.
Picture FlatColours(int width, int height) {
    static constexpr std::uint8_t kColours[][3] = {{200, 40, 40},  {40, 200, 40},   {40, 40, 200},
                                                   {200, 200, 40}, {235, 235, 235}, {16, 16, 16},
                                                   {255, 128, 0},  {90, 140, 0}};
    Picture p{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto& c = kColours[(x * 4 / width + 4 * (y * 2 / height)) % 8];
            std::uint8_t* px = &p.rgba[4 * (std::size_t(y) * width + x)];
            px[0] = c[0];
            px[1] = c[1];
            px[2] = c[2];
            px[3] = 255;
        }
    }
    return p;
}

// Flat colours get the end points that decode closest in ffmpeg's arithmetic: better than
// ffmpeg's own Hap Q, which widens its end points the same way.
TEST(HapQAlphaColours, FlatColoursComeBackCloserThanFromFfmpegsHapQ) {
    const Picture source = FlatColours(320, 180);
    hap::HapQAlphaFrameEncoder encoder({SecondStage::None, 1});
    std::string error;
    const Picture ours = DecodeHap(encoder.Encode(source.Image()), 320, 180, "HapM", error);
    ASSERT_TRUE(error.empty()) << error;
    const Picture theirs = DecodeHap(EncodeFfmpegHapQ(source), 320, 180, "HapY", error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_GE(ColourPsnr(ours, source), ColourPsnr(theirs, source) + 2.0);
}

// The colours are held to what ffmpeg's own Hap Q encoder gives on the same picture.
TEST(HapQAlphaColours, NoMoreThanOneDecibelBelowFfmpegsHapQ) {
    for (const auto& [width, height] : {std::pair{96, 64}, std::pair{320, 180}}) {
        const Picture source = TestPicture(width, height);
        hap::HapQAlphaFrameEncoder encoder({SecondStage::Snappy, 1});
        std::string error;
        const Picture ours =
            DecodeHap(encoder.Encode(source.Image()), width, height, "HapM", error);
        ASSERT_TRUE(error.empty()) << error;
        const std::vector<std::uint8_t> reference = EncodeFfmpegHapQ(source);
        ASSERT_FALSE(reference.empty());
        const Picture theirs = DecodeHap(reference, width, height, "HapY", error);
        ASSERT_TRUE(error.empty()) << error;
        EXPECT_GE(ColourPsnr(ours, source), ColourPsnr(theirs, source) - 1.0)
            << width << "x" << height;
    }
}

// The section layout the Hap format gives, byte by byte where it is fixed.
struct LayoutCase {
    const char* name;
    SecondStage compressor;
    int chunks;
    std::uint8_t colourType, alphaType;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class HapQAlphaLayoutTest : public testing::TestWithParam<LayoutCase> {};

// The size and type of the section whose header starts at `at`; `at` moves to its data.
std::pair<std::size_t, std::uint8_t> ReadHeader(std::span<const std::uint8_t> frame,
                                                std::size_t& at) {
    std::size_t size = frame[at] | frame[at + 1] << 8 | frame[at + 2] << 16;
    const std::uint8_t type = frame[at + 3];
    at += 4;
    if (size == 0) {
        size =
            frame[at] | frame[at + 1] << 8 | frame[at + 2] << 16 | std::size_t(frame[at + 3]) << 24;
        at += 4;
    }
    return {size, type};
}

TEST_P(HapQAlphaLayoutTest, TwoTexturesInOneMultipleImagesSection) {
    const LayoutCase& c = GetParam();
    // Flat colour: every texture compresses.
    Picture flat{64, 32, std::vector<std::uint8_t>(64 * 32 * 4, 0)};
    for (std::size_t i = 0; i < flat.rgba.size(); i += 4) {
        flat.rgba[i] = 90;
        flat.rgba[i + 1] = 140;
        flat.rgba[i + 3] = 255;
    }
    hap::HapQAlphaFrameEncoder encoder({c.compressor, c.chunks});
    const auto frame = encoder.Encode(flat.Image());
    std::size_t at = 0;
    const auto [outerSize, outerType] = ReadHeader(frame, at);
    EXPECT_EQ(outerType, 0x0D);
    EXPECT_EQ(outerSize, frame.size() - 4);
    const std::size_t blocks = 16 * 8;
    for (const auto& [type, blockBytes] :
         {std::pair{c.colourType, 16}, std::pair{c.alphaType, 8}}) {
        const auto [size, gotType] = ReadHeader(frame, at);
        EXPECT_EQ(gotType, type);
        const std::size_t end = at + size;
        if ((type >> 4) == 0x0A) {
            EXPECT_EQ(size, blocks * blockBytes); // the texture as it is
        }
        if ((type >> 4) == 0x0B) {
            EXPECT_LT(size, blocks * blockBytes); // one Snappy block, smaller
        }
        if ((type >> 4) == 0x0C) {
            const auto [instructionsSize, instructions] = ReadHeader(frame, at);
            EXPECT_EQ(instructions, 0x01);
            const auto [compressorsSize, compressors] = ReadHeader(frame, at);
            EXPECT_EQ(compressors, 0x02);
            EXPECT_EQ(compressorsSize, std::size_t(c.chunks));
            std::size_t chunkBytes = 0;
            for (int i = 0; i < c.chunks; ++i)
                EXPECT_EQ(frame[at + i], 0x0B) << "chunk " << i;
            at += compressorsSize;
            const auto [sizesSize, sizes] = ReadHeader(frame, at);
            EXPECT_EQ(sizes, 0x03);
            EXPECT_EQ(sizesSize, 4 * std::size_t(c.chunks));
            for (int i = 0; i < c.chunks; ++i, at += 4)
                chunkBytes +=
                    frame[at] | frame[at + 1] << 8 | frame[at + 2] << 16 | frame[at + 3] << 24;
            EXPECT_EQ(instructionsSize, 4 + compressorsSize + 4 + sizesSize);
            EXPECT_EQ(at + chunkBytes, end) << "the chunks fill the rest of the section";
        }
        at = end;
    }
    EXPECT_EQ(at, frame.size());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, HapQAlphaLayoutTest,
    testing::Values(LayoutCase{"Uncompressed", SecondStage::None, 1, 0xAF, 0xA1},
                    LayoutCase{"OneSnappyBlock", SecondStage::Snappy, 1, 0xBF, 0xB1},
                    LayoutCase{"FourSnappyChunks", SecondStage::Snappy, 4, 0xCF, 0xC1}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(HapQAlphaLayout, SnappyThatDoesNotShrinkATextureIsLeftOut) {
    // Noise everywhere: its blocks do not compress.
    Picture noise{64, 64, std::vector<std::uint8_t>(64 * 64 * 4)};
    std::uint32_t state = 7;
    for (auto& byte : noise.rgba) {
        state = state * 1664525u + 1013904223u;
        byte = std::uint8_t(state >> 24);
    }
    hap::HapQAlphaFrameEncoder encoder({SecondStage::Snappy, 1});
    const auto frame = encoder.Encode(noise.Image());
    EXPECT_EQ(frame[7], 0xAF) << "colour texture stored as it is";
    std::string error;
    DecodeHap(frame, 64, 64, "HapM", error);
    EXPECT_TRUE(error.empty()) << error;
}

TEST(HapQAlphaLayout, EveryColourBlockCarriesOneScale) {
    // The decoder reads each pixel's chroma scale from its interpolated blue: both end points of
    // a block must hold the same blue, one of the three scales.
    const Picture source = TestPicture(96, 64);
    hap::HapQAlphaFrameEncoder encoder({SecondStage::None, 1});
    const auto frame = encoder.Encode(source.Image());
    std::size_t at = 4;
    const auto [size, type] = ReadHeader(frame, at);
    ASSERT_EQ(type, 0xAF);
    std::set<int> scales;
    for (std::size_t block = at; block < at + size; block += 16) {
        const int blue0 = frame[block + 8] & 0x1F;
        const int blue1 = frame[block + 10] & 0x1F;
        ASSERT_EQ(blue0, blue1) << "block " << (block - at) / 16;
        ASSERT_TRUE(blue0 == 0 || blue0 == 1 || blue0 == 3) << blue0;
        scales.insert(blue0);
    }
    EXPECT_GT(scales.size(), 1u) << "the picture has blocks of weak and of strong chroma";
}

struct HeaderCase {
    std::size_t size;
    std::vector<std::uint8_t> bytes;
};

TEST(HapSectionHeader, SizesBeyond24BitsTakeTheLongForm) {
    const HeaderCase cases[] = {
        {0, {0, 0, 0, 0xAF}},
        {5, {5, 0, 0, 0xAF}},
        {0xFFFFFF, {0xFF, 0xFF, 0xFF, 0xAF}},
        {0x1000000, {0, 0, 0, 0xAF, 0, 0, 0, 1}},
        {0x12345678, {0, 0, 0, 0xAF, 0x78, 0x56, 0x34, 0x12}},
    };
    for (const HeaderCase& c : cases) {
        std::vector<std::uint8_t> out;
        hap::AppendSectionHeader(out, c.size, 0xAF);
        EXPECT_EQ(out, c.bytes) << c.size;
        EXPECT_EQ(hap::SectionHeaderBytes(c.size), c.bytes.size()) << c.size;
    }
}

TEST(HapSectionHeader, ALargeTextureGetsTheLongHeader) {
    // 17 MB of uncompressed texture: an 8K colour texture is larger still.
    const std::vector<std::uint8_t> texture(0x1100000, 0x5A);
    std::vector<std::uint8_t> out;
    hap::TextureSectionWriter writer({SecondStage::None, 1});
    writer.Append(out, texture, 16, hap::kFormatScaledYCoCgDxt5);
    ASSERT_EQ(out.size(), texture.size() + 8);
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 8),
              (std::vector<std::uint8_t>{0, 0, 0, 0xAF, 0, 0, 0x10, 0x01}));
}

} // namespace
} // namespace tvx::test::hap_codec
