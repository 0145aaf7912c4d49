// Every conversion hands the encoder exactly the bytes of one frame of the raw format it is
// started with, at even and odd sizes alike: a byte too few or too many per row shears every
// following row and loses frames. libavutil, which the encoder reads with, is the reference.

#include "FrameFixture.h"
#include "core/session/RawPixelFormat.h"

#include <gtest/gtest.h>
#include <string>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace tvx::test::conversions {
namespace {

using K = FramePixelKind;
using C = PxConvName;

// How the host lays out one row of its frame, in bytes, for a width.
enum class HostRow { Argb8, Argb16, WholeYuyvPairs, CutYuyvPairs, Planar420 };

struct SizeCase {
    const char* name;
    FrameEncodingFlags flags;
    bool afterEffects;
    FramePixelKind kind;
    HostRow row;
    PxConvName conversion;
    // The output pixel kind the video launcher names the raw format by (After Effects' worlds are
    // renamed at the launch: their own ARGB, or 16-bit RGBA).
    FramePixelKind namedKind;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr FrameEncodingFlags k8{};
constexpr FrameEncodingFlags kPremiere8{false, false, false, false, true};
constexpr FrameEncodingFlags kDeep{true, true, true, false, false};
constexpr FrameEncodingFlags kAe8To16{false, true, false, false, false};
constexpr FrameEncodingFlags kPremiereProRes16{false, true, false, true, true};

const SizeCase kCases[] = {
    {"AeDeepToRgba64", kDeep, true, K::AfterEffectsArgb, HostRow::Argb16, C::Argb16ToRgba64,
     K::Rgba64EncoderInput},
    {"Ae8ToRgba64", kAe8To16, true, K::AfterEffectsArgb, HostRow::Argb8, C::Argb8ToRgba64,
     K::Rgba64EncoderInput},
    {"Ae8AsBgr32", k8, true, K::AfterEffectsArgb, HostRow::Argb8, C::Argb8AsBgr32,
     K::AfterEffectsArgb},
    {"Bgra", kPremiere8, false, K::Bgra8, HostRow::Argb8, C::Bgra8PassThrough, K::Bgra8},
    {"BgraToRgba64ProRes", kPremiereProRes16, false, K::Rgba64EncoderInput, HostRow::Argb8,
     C::Bgra8ToRgba64ProRes, K::Rgba64EncoderInput},
    {"YuyvWholePairs", kPremiere8, false, K::Yuyv8, HostRow::WholeYuyvPairs, C::Yuyv8PassThrough,
     K::Yuyv8},
    {"YuyvCutPairs", kPremiere8, false, K::Yuyv8, HostRow::CutYuyvPairs, C::Yuyv8PassThrough,
     K::Yuyv8},
    {"Planar420", kPremiere8, false, K::Yuv420Planar8, HostRow::Planar420,
     C::Yuv420PlanarPassThrough, K::Yuv420Planar8},
    {"Vuya", kPremiere8, false, K::HostVuya, HostRow::Argb8, C::Argb8AsBgr32, K::HostVuya},
    {"HostBgraUpper", kPremiere8, false, K::HostBgraUpper, HostRow::Argb8, C::HostBgraUpperAsBgr32,
     K::HostBgraUpper},
};

int64_t HostRowLength(HostRow row, int64_t width) {
    switch (row) {
    case HostRow::Argb8:
        return 4 * width;
    case HostRow::Argb16:
        return 8 * width;
    case HostRow::WholeYuyvPairs:
        return 4 * ((width + 1) / 2);
    case HostRow::CutYuyvPairs:
        return 2 * width;
    case HostRow::Planar420:
        return width;
    }
    return 0;
}

struct FrameSize {
    int32_t width, height;
};

class RawFrameSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(RawFrameSize, BytesPerFrameAreWhatTheEncoderReads) {
    const SizeCase& c = GetParam();
    for (const FrameSize size : {FrameSize{4, 2}, FrameSize{5, 2}, FrameSize{4, 3}, FrameSize{5, 3},
                                 FrameSize{1, 1}, FrameSize{321, 3}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const Plane pixels = MakePlane(HostRowLength(c.row, size.width), size.height, 3, 1);
        const Plane u = MakePlane((size.width + 1) / 2, (size.height + 1) / 2, 2, 50);
        const Plane v = MakePlane((size.width + 1) / 2, (size.height + 1) / 2, 2, 90);

        FrameConversionState state;
        if (c.afterEffects) {
            DescribeAfterEffectsWorld(state, size.width, size.height, pixels.rowBytes,
                                      pixels.bytes.data(), c.flags);
        } else {
            DescribeHostFrame(state,
                              {size.width, size.height, pixels.rowBytes, 1, pixels.bytes.data(),
                               false, false, c.kind},
                              c.flags);
        }
        if (c.row == HostRow::Planar420) {
            state.secondPlane = u.bytes.data();
            state.secondPlaneRowBytes = u.rowBytes;
            state.thirdPlane = v.bytes.data();
            state.thirdPlaneRowBytes = v.rowBytes;
        }
        ASSERT_EQ(state.conversion, c.conversion);

        std::vector<uint8_t> buffer(state.renderBufferSize);
        size_t total = 0;
        const FrameWriteResult result =
            ConvertAndWriteFrame(state, buffer, [&](const uint8_t*, size_t count) {
                total += count;
                return true;
            });
        ASSERT_TRUE(result.refusal.empty()) << result.refusal;
        ASSERT_TRUE(result.written);

        const char* rawName = RawPixelFormatFor(c.namedKind).name;
        const AVPixelFormat format = av_get_pix_fmt(rawName);
        ASSERT_NE(format, AV_PIX_FMT_NONE) << rawName;
        const int expected = av_image_get_buffer_size(format, size.width, size.height, 1);
        EXPECT_EQ(int64_t(total), int64_t(expected)) << rawName;
        if (ConversionUsesBuffer(state.conversion)) {
            EXPECT_EQ(int64_t(state.renderBufferSize), int64_t(expected)) << rawName;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRawInput, RawFrameSize, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A host row of an odd width that stops after the last pixel's luma and blue difference: the
// encoder still gets the whole last pair, made from that pixel and the pair before it.
// The packed 4:2:2 frame `host` of `width` x `height` as the encoder receives it.
RecordingSink WrittenYuyv(const Plane& host, int32_t width, int32_t height) {
    FrameConversionState state;
    DescribeHostFrame(state,
                      {width, height, host.rowBytes, 1, host.bytes.data(), false, false, K::Yuyv8},
                      kPremiere8);
    RecordingSink sink;
    EXPECT_TRUE(ConvertAndWriteFrame(state, {}, sink.Sink()).written);
    return sink;
}

TEST(YuyvOddWidth, CutLastPairIsCompletedFromTheLastPixel) {
    const Plane host = MakePlane(2 * 5, 2, 0, 7);
    const std::vector<uint8_t> stream = WrittenYuyv(host, 5, 2).Stream();
    ASSERT_EQ(stream.size(), 2u * 12u);
    for (int64_t r = 0; r < 2; ++r) {
        const uint8_t* in = host.Row(r);
        const uint8_t* out = stream.data() + r * 12;
        EXPECT_TRUE(std::equal(in, in + 10, out)) << "row " << r;
        EXPECT_EQ(out[10], in[8]) << "the last pixel's luma again, row " << r;
        EXPECT_EQ(out[11], in[7]) << "the red difference of the pair before, row " << r;
    }
}

// A host that hands the whole last pair gives it to the encoder as it is, in one write when the
// rows follow each other.
TEST(YuyvOddWidth, WholePairsGoThroughInOneWrite) {
    const Plane host = MakePlane(4 * 3, 4, 0, 11);
    const RecordingSink sink = WrittenYuyv(host, 5, 4);
    EXPECT_EQ(sink.Sizes(), std::vector<size_t>{48});
    EXPECT_EQ(sink.Stream(), host.bytes);
}

} // namespace
} // namespace tvx::test::conversions
