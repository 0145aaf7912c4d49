// The conversion rule, the frame description, and the frames the encoder must never receive.

#include "FrameFixture.h"

#include <gtest/gtest.h>
#include <string>

namespace tvx::test::conversions {
namespace {

using K = FramePixelKind;
using C = PxConvName;

struct ChoiceCase {
    const char* name;
    FrameEncodingFlags flags;
    FramePixelKind kind;
    PxConvName expected;
};

// frameIs16Bit, encoderInput16Bit, source16Bit, proRes, premiereFamily
const ChoiceCase kChoices[] = {
    {"Deep16To16", {true, true, false, false, false}, K::AfterEffectsArgb, C::Argb16ToRgba64},
    {"Deep16To16ProRes",
     {true, true, false, true, false},
     K::AfterEffectsArgb,
     C::Argb16ToRgba64ProRes},
    {"Byte8To16OtherHost",
     {false, true, false, false, false},
     K::AfterEffectsArgb,
     C::Argb8ToRgba64},
    {"Byte8To16ProResOtherHost",
     {false, true, false, true, false},
     K::AfterEffectsArgb,
     C::Argb8ToRgba64ProRes},
    {"Byte8To16Premiere",
     {false, true, false, false, true},
     K::Rgba64EncoderInput,
     C::Argb8ToRgba64},
    {"Byte8To16ProResPremiere",
     {false, true, false, true, true},
     K::Rgba64EncoderInput,
     C::Bgra8ToRgba64ProRes},
    {"Deep16To8", {true, false, false, false, false}, K::AfterEffectsArgb, C::Deep16To8},
    {"Deep16To8ProRes", {true, false, false, true, false}, K::AfterEffectsArgb, C::Deep16To8ProRes},
    {"Bgra", {false, false, false, false, true}, K::Bgra8, C::Bgra8PassThrough},
    {"Yuyv", {false, false, false, false, true}, K::Yuyv8, C::Yuyv8PassThrough},
    {"HostBgraUpper",
     {false, false, false, false, true},
     K::HostBgraUpper,
     C::HostBgraUpperAsBgr32},
    {"Planar420", {false, false, false, false, true}, K::Yuv420Planar8, C::Yuv420PlanarPassThrough},
    {"AfterEffects8Bit", {false, false, false, true, false}, K::AfterEffectsArgb, C::Argb8AsBgr32},
    {"Vuya", {false, false, false, false, true}, K::HostVuya, C::Argb8AsBgr32},
    {"VuyaUpper", {false, false, false, false, true}, K::HostVuyaUpper, C::Argb8AsBgr32},
    {"NoKind", {false, false, false, false, true}, K::None, C::Argb8AsBgr32},
    {"Planar422Ten", {false, false, false, false, true}, K::Yuv422Planar10, C::Argb8AsBgr32},
};

// The source 16-bit flag is false in every case. A 16-bit frame picks a deep conversion by encoder
// depth and ProRes. An 8-bit frame for a 16-bit input takes Argb8 conversions, except ProRes in
// the Premiere family, which takes Bgra8ToRgba64ProRes. With an 8-bit input, BGRA, YUYV, upper
// BGRA and planar 4:2:0 pass through by kind; every other kind falls to Argb8AsBgr32.
TEST(FrameConversionChoice, FollowsBitDepthsCodecHostAndKind) {
    for (const ChoiceCase& c : kChoices)
        EXPECT_EQ(ChooseFrameConversion(c.flags, c.kind), c.expected) << c.name;
}

constexpr FrameEncodingFlags kPremiere8{false, false, false, false, true};

// Builds a host frame with a repeat count of 1; bottomUp and mayFlip default to false.
HostFrame Frame(int32_t w, int32_t h, int64_t rowBytes, const uint8_t* pixels, FramePixelKind kind,
                bool bottomUp = false, bool mayFlip = false) {
    return {w, h, rowBytes, 1, pixels, bottomUp, mayFlip, kind};
}

TEST(FrameConversionDescription, PackedFullHdBgraGoesInOneWriteAndTheEncoderFlips) {
    // 1920 BGRA pixels make 7680 bytes, so zero padding leaves the frame packed.
    std::vector<uint8_t> pixels = MakePlane(7680, 1080, 0, 0).bytes;
    FrameConversionState state;
    DescribeHostFrame(state, Frame(1920, 1080, 7680, pixels.data(), K::Bgra8, true, true),
                      kPremiere8);
    // A packed bottom-up frame that the encoder may flip is marked for flipping and not as
    // bottom-up, so its bytes go out in memory order.
    EXPECT_TRUE(state.packed);
    EXPECT_TRUE(state.flip);
    EXPECT_FALSE(state.bottomUp);
    RecordingSink sink;
    ASSERT_TRUE(ConvertAndWriteFrame(state, {}, sink.Sink()).written);
    // A single write of 8294400 bytes, taken straight from host memory with no buffer passed.
    EXPECT_EQ(sink.Sizes(), std::vector<size_t>{size_t(7680) * 1080});
    EXPECT_EQ(sink.writes[0], pixels);
}

TEST(FrameConversionDescription, PaddedFullHdBgraIsWrittenFromTheLastRow) {
    // 7680 used bytes plus 256 of padding gives a pitch of 7936.
    Plane plane = MakePlane(7680, 1080, 256, 0);
    FrameConversionState state;
    DescribeHostFrame(state, Frame(1920, 1080, 7936, plane.bytes.data(), K::Bgra8, true, true),
                      kPremiere8);
    EXPECT_FALSE(state.packed);
    // Padded rows cannot go out as one block, so instead of flipping in the encoder the rows are
    // written from the last to the first.
    EXPECT_FALSE(state.flip);
    EXPECT_TRUE(state.bottomUp);
    RecordingSink sink;
    ASSERT_TRUE(ConvertAndWriteFrame(state, {}, sink.Sink()).written);
    ASSERT_EQ(sink.writes.size(), 1080u);
    EXPECT_EQ(sink.writes.front(), std::vector<uint8_t>(plane.Row(1079), plane.Row(1079) + 7680));
    EXPECT_EQ(sink.writes.back(), std::vector<uint8_t>(plane.Row(0), plane.Row(0) + 7680));
}

TEST(FrameConversionDescription, FullHdPlanarWritesLumaThenChromaRows) {
    std::vector<uint8_t> y(size_t(1920) * 1080), u(size_t(960) * 540), v(size_t(960) * 540);
    FrameConversionState state;
    // Luma rows of 1920 bytes match the width, so luma goes in one write. Each chroma plane then
    // follows as 540 separate rows of 960 bytes.
    DescribeHostFrame(state, Frame(1920, 1080, 1920, y.data(), K::Yuv420Planar8), kPremiere8);
    state.secondPlane = u.data();
    state.secondPlaneRowBytes = 960;
    state.thirdPlane = v.data();
    state.thirdPlaneRowBytes = 960;
    RecordingSink sink;
    ASSERT_TRUE(ConvertAndWriteFrame(state, {}, sink.Sink()).written);
    std::vector<size_t> expected{size_t(1920) * 1080};
    expected.insert(expected.end(), 2 * 540, 960);
    EXPECT_EQ(sink.Sizes(), expected);
}

TEST(FrameConversionDescription, AfterEffects8BitForH264WritesRowsAndAClosingByte) {
    std::vector<uint8_t> pixels(size_t(4) * 1920 * 1080);
    FrameConversionState state;
    // Empty flags mean 8-bit to an 8-bit encoder input, which selects Argb8AsBgr32.
    DescribeAfterEffectsWorld(state, 1920, 1080, 7680, pixels.data(), FrameEncodingFlags{});
    EXPECT_EQ(state.conversion, C::Argb8AsBgr32);
    EXPECT_EQ(state.repeatCount, 1);
    RecordingSink sink;
    ASSERT_TRUE(ConvertAndWriteFrame(state, {}, sink.Sink()).written);
    // 1079 full rows, then the last row one byte short, then the single closing 255.
    std::vector<size_t> expected(1079, 7680);
    expected.push_back(7679);
    expected.push_back(1);
    EXPECT_EQ(sink.Sizes(), expected);
    EXPECT_EQ(sink.writes.back(), std::vector<uint8_t>{255});
}

TEST(FrameConversionDescription, RowSizesFollowTheLayoutAndStayIn64Bits) {
    struct Case {
        FramePixelKind kind;
        FrameEncodingFlags flags;
        int64_t rowBytes;
    } cases[] = {
        {K::Yuyv8, kPremiere8, 2 * 40000},
        {K::Yuv420Planar8, kPremiere8, 40000},
        {K::Yuv422Planar10, kPremiere8, 4 * 40000},
        {K::Bgra8, kPremiere8, 4 * 40000},
        {K::Rgba64EncoderInput, {false, true, false, true, true}, 8 * 40000},
    };
    for (const Case& c : cases) {
        FrameConversionState state;
        // Null pixels are enough because the frame is only described, never written. At 40000 x
        // 40000 every buffer size exceeds 32 bits, for example 160000 x 40000 = 6.4e9 bytes for
        // BGRA.
        DescribeHostFrame(state, Frame(40000, 40000, c.rowBytes, nullptr, c.kind), c.flags);
        EXPECT_EQ(state.outputRowBytes, c.rowBytes) << int(c.kind);
        EXPECT_TRUE(state.packed) << int(c.kind);
        // Row bytes equal the output row, so bufferSize is their 64-bit product with the height.
        EXPECT_EQ(state.bufferSize, uint64_t(c.rowBytes) * 40000u) << int(c.kind);
    }
    FrameConversionState deep;
    DescribeAfterEffectsWorld(deep, 40000, 40000, 320000, nullptr, {true, true, true, true, false});
    // 40000 x 40000 pixels at 8 bytes is 12,800,000,000 bytes, written as 2-byte words.
    EXPECT_EQ(deep.bufferSize, 12'800'000'000u);
    EXPECT_EQ(deep.inputBytesPerPixel, 8);
    EXPECT_EQ(deep.outputWordSize, 2);
}

TEST(FrameConversionDescription, RepeatCountAndKindsAreRecorded) {
    std::vector<uint8_t> pixels(16);
    FrameConversionState state;
    HostFrame frame = Frame(2, 2, 4, pixels.data(), K::Yuyv8);
    // Set after building the frame; DescribeHostFrame must copy it into the state.
    frame.repeatCount = 3;
    DescribeHostFrame(state, frame, kPremiere8);
    EXPECT_EQ(state.repeatCount, 3);
    EXPECT_EQ(state.inputPixelKind, K::Yuyv8);
    EXPECT_EQ(state.outputPixelKind, K::Yuyv8);
}

// A later frame that differs from the first only in its row bytes keeps the encoder's flip: a
// padded frame after a packed one is written in memory order (the encoder turns it), a packed one
// after a padded one is still reversed here (the encoder does not).
TEST(FrameConversionFirstFrame, FlipHoldsWhenTheRowPitchChanges) {
    // 3 BGRA pixels make 12 bytes; padding 4 gives the second plane a pitch of 16.
    Plane packed = MakePlane(12, 2, 0, 0);
    Plane padded = MakePlane(12, 2, 4, 50);
    auto rows = [](const Plane& p, std::initializer_list<int> order) {
        std::vector<uint8_t> out;
        for (int r : order)
            out.insert(out.end(), p.Row(r), p.Row(r) + 12);
        return out;
    };

    FrameConversionState flipped;
    DescribeHostFrame(flipped, Frame(3, 2, 12, packed.bytes.data(), K::Bgra8, true, true),
                      kPremiere8);
    ASSERT_TRUE(flipped.flip);
    // Describing the same state again compares against its first frame.
    DescribeHostFrame(flipped, Frame(3, 2, 16, padded.bytes.data(), K::Bgra8, true, true),
                      kPremiere8);
    EXPECT_TRUE(flipped.flip);
    RecordingSink later;
    ASSERT_TRUE(ConvertAndWriteFrame(flipped, {}, later.Sink()).written);
    // Memory order 0, 1, because the encoder still flips this later padded frame.
    EXPECT_EQ(later.Stream(), rows(padded, {0, 1}));

    FrameConversionState reversed;
    DescribeHostFrame(reversed, Frame(3, 2, 16, padded.bytes.data(), K::Bgra8, true, true),
                      kPremiere8);
    ASSERT_FALSE(reversed.flip);
    DescribeHostFrame(reversed, Frame(3, 2, 12, packed.bytes.data(), K::Bgra8, true, true),
                      kPremiere8);
    EXPECT_FALSE(reversed.flip);
    EXPECT_TRUE(reversed.packed);
    RecordingSink sink;
    ASSERT_TRUE(ConvertAndWriteFrame(reversed, {}, sink.Sink()).written);
    // Rows are reversed here as 1, 0 even though this later frame is packed.
    EXPECT_EQ(sink.Stream(), rows(packed, {1, 0}));
}

TEST(FrameConversionFirstFrame, ADeeperWorldWithTheSameEncoderInputIsAccepted) {
    const FrameEncodingFlags proRes8{false, true, false, true, false};
    const FrameEncodingFlags proRes16{true, true, true, true, false};
    std::vector<uint8_t> byteWorld(16, 200), deepWorld(32, 0);
    FrameConversionState state;
    // A 2 x 2 8-bit world has 8-byte rows; the deep world described next has 16-byte rows.
    DescribeAfterEffectsWorld(state, 2, 2, 8, byteWorld.data(), proRes8);
    EXPECT_EQ(state.conversion, C::Argb8ToRgba64ProRes);
    DescribeAfterEffectsWorld(state, 2, 2, 16, deepWorld.data(), proRes16);
    EXPECT_EQ(state.conversion, C::Argb16ToRgba64ProRes);
    // 4 pixels x 4 words x 2 bytes = 32.
    std::vector<uint8_t> buffer(32);
    RecordingSink sink;
    EXPECT_EQ(ConvertAndWriteFrame(state, buffer, sink.Sink()).refusal, "");
    EXPECT_EQ(sink.Stream().size(), 32u);
}

struct RefusalCase {
    const char* name;
    // The first frame of the render, then the frame that is refused.
    HostFrame first;
    FrameEncodingFlags firstFlags;
    HostFrame frame;
    FrameEncodingFlags flags;
    size_t bufferBytes;
    std::string refusal;
};

// Host memory large enough for every frame below: a refused frame must not be read at all, but
// a faulty check would read no further than this.
std::vector<uint8_t> gHostMemory(4096, 7);
const uint8_t* gHost = gHostMemory.data();

const FrameEncodingFlags kAe8ProRes{false, true, false, true, false};
const FrameEncodingFlags kAe16{true, true, false, false, false};
const FrameEncodingFlags kAe16To8{true, false, false, false, false};
const FrameEncodingFlags kAe16To8ProRes{true, false, true, true, false};

// A row needs width times bytes per pixel: 3 ARGB pixels need 12, so 11 is refused, and a pitch of
// -16 fails the same test. A 2 x 2 8-bit ProRes world needs 2 x 2 x 8 = 32 buffer bytes, so 0 and
// 31 are refused. Layout refusals compare each frame with the first one described.
const RefusalCase kRefusals[] = {
    {"Deep16To8", Frame(2, 2, 16, gHost, K::AfterEffectsArgb), kAe16To8,
     Frame(2, 2, 16, gHost, K::AfterEffectsArgb), kAe16To8, 64,
     "Error bit depth (16,8) or UNHANDLED (5)"},
    {"Deep16To8ProRes", Frame(2, 2, 16, gHost, K::AfterEffectsArgb), kAe16To8ProRes,
     Frame(2, 2, 16, gHost, K::AfterEffectsArgb), kAe16To8ProRes, 64,
     "Error bit depth (16,16) or UNHANDLED (6)"},
    {"WiderThanTheFirst", Frame(4, 2, 16, gHost, K::Bgra8), kPremiere8,
     Frame(6, 2, 24, gHost, K::Bgra8), kPremiere8, 0,
     "Frame size 6x2 differs from the first frame of the render (4x2)"},
    {"TallerThanTheFirst", Frame(4, 2, 8, gHost, K::Yuyv8), kPremiere8,
     Frame(4, 3, 8, gHost, K::Yuyv8), kPremiere8, 0,
     "Frame size 4x3 differs from the first frame of the render (4x2)"},
    {"OtherEncoderLayout", Frame(4, 2, 8, gHost, K::Yuyv8), kPremiere8,
     Frame(4, 2, 16, gHost, K::Bgra8), kPremiere8, 0,
     "Frame layout differs from the first frame of the render (encoder input bgra instead of "
     "yuyv422)"},
    {"EightBitAfterDeepEncoderInput", Frame(2, 2, 16, gHost, K::AfterEffectsArgb), kAe16,
     Frame(2, 2, 8, gHost, K::AfterEffectsArgb), FrameEncodingFlags{}, 64,
     "Frame layout differs from the first frame of the render (encoder input bgr32 instead of "
     "rgba64le)"},
    {"ShortDeepRows", Frame(2, 2, 16, gHost, K::AfterEffectsArgb), kAe16,
     Frame(2, 2, 15, gHost, K::AfterEffectsArgb), kAe16, 64,
     "Frame row bytes (15) are fewer than a row needs (16)"},
    {"ShortArgbRows", Frame(3, 2, 12, gHost, K::AfterEffectsArgb), FrameEncodingFlags{},
     Frame(3, 2, 11, gHost, K::AfterEffectsArgb), FrameEncodingFlags{}, 0,
     "Frame row bytes (11) are fewer than a row needs (12)"},
    {"ShortYuyvRows", Frame(4, 2, 8, gHost, K::Yuyv8), kPremiere8, Frame(4, 2, 6, gHost, K::Yuyv8),
     kPremiere8, 0, "Frame row bytes (6) are fewer than a row needs (8)"},
    {"NegativeRowBytes", Frame(4, 2, -16, gHost, K::Bgra8), kPremiere8,
     Frame(4, 2, -16, gHost, K::Bgra8), kPremiere8, 0,
     "Frame row bytes (-16) are fewer than a row needs (16)"},
    {"NoPixels", Frame(4, 2, 16, gHost, K::Bgra8), kPremiere8, Frame(4, 2, 16, nullptr, K::Bgra8),
     kPremiere8, 0, "Frame has no pixels"},
    {"EmptySize", Frame(0, 2, 16, gHost, K::Bgra8), kPremiere8, Frame(0, 2, 16, gHost, K::Bgra8),
     kPremiere8, 0, "Frame size 0x2 is not valid"},
    {"NoBuffer", Frame(2, 2, 8, gHost, K::AfterEffectsArgb), kAe8ProRes,
     Frame(2, 2, 8, gHost, K::AfterEffectsArgb), kAe8ProRes, 0,
     "Frame conversion buffer holds 0 bytes, the frame needs 32"},
    {"SmallBuffer", Frame(2, 2, 8, gHost, K::AfterEffectsArgb), kAe8ProRes,
     Frame(2, 2, 8, gHost, K::AfterEffectsArgb), kAe8ProRes, 31,
     "Frame conversion buffer holds 31 bytes, the frame needs 32"},
};

TEST(FrameConversionRefusal, AFrameThatDoesNotFitIsRefusedBeforeAnyWrite) {
    for (const RefusalCase& c : kRefusals) {
        SCOPED_TRACE(c.name);
        FrameConversionState state;
        // The first frame fixes size and layout; the second is checked against it.
        DescribeHostFrame(state, c.first, c.firstFlags);
        DescribeHostFrame(state, c.frame, c.flags);
        std::vector<uint8_t> buffer(c.bufferBytes);
        RecordingSink sink;
        const FrameWriteResult result = ConvertAndWriteFrame(state, buffer, sink.Sink());
        EXPECT_EQ(result.refusal, c.refusal);
        EXPECT_FALSE(result.written);
        // A refused frame must cause no write at all.
        EXPECT_TRUE(sink.writes.empty());
    }
}

TEST(FrameConversionRefusal, PlanarFramesNeedBothChromaPlanesWithWholeRows) {
    std::vector<uint8_t> y(16), u(4), v(4);
    FrameConversionState state;
    // A width of 3 gives chroma rows of (3 + 1) / 2 = 2 samples.
    DescribeHostFrame(state, Frame(3, 3, 4, y.data(), K::Yuv420Planar8), kPremiere8);
    RecordingSink sink;
    // No chroma planes are attached yet.
    EXPECT_EQ(ConvertAndWriteFrame(state, {}, sink.Sink()).refusal, "Frame has no chroma planes");
    state.secondPlane = u.data();
    state.secondPlaneRowBytes = 2;
    state.thirdPlane = v.data();
    state.thirdPlaneRowBytes = 1; // an odd width still needs two chroma samples a row
    EXPECT_EQ(ConvertAndWriteFrame(state, {}, sink.Sink()).refusal,
              "Frame chroma row bytes (2, 1) are fewer than a row needs (2)");
    EXPECT_TRUE(sink.writes.empty());
}

TEST(FrameConversionRefusal, NothingIsWrittenBeforeAFrameWasDescribed) {
    FrameConversionState state;
    RecordingSink sink;
    // A default state is refused; the text of the message is not pinned.
    EXPECT_NE(ConvertAndWriteFrame(state, {}, sink.Sink()).refusal, "");
    EXPECT_TRUE(sink.writes.empty());
}

TEST(FrameConversionWrite, AWriteThatIsNotTakenFailsTheFrameAndStopsIt) {
    Plane plane = MakePlane(8, 4, 4, 0);
    FrameConversionState state;
    // A pitch of 12 for 8 used bytes makes the frame padded, so its four rows go out in separate
    // writes.
    DescribeHostFrame(state, Frame(2, 4, 12, plane.bytes.data(), K::Bgra8), kPremiere8);
    int calls = 0;
    const FrameWriteResult result =
        ConvertAndWriteFrame(state, {}, [&](const uint8_t*, size_t) { return ++calls < 2; });
    // A failed write is not a refusal: the refusal stays empty while written is false. calls equal
    // to 2 shows the remaining two rows were never offered.
    EXPECT_EQ(result.refusal, "");
    EXPECT_FALSE(result.written);
    EXPECT_EQ(calls, 2);
}

} // namespace
} // namespace tvx::test::conversions
