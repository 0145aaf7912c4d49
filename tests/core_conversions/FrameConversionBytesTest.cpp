// The raw stream each conversion hands to the encoder, byte for byte, on small frames with padded
// and packed rows, top-down and bottom-up.

#include "FrameFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace tvx::test::conversions {
namespace {

// The encoder words of one host channel value, straight from their definitions.
uint32_t Deep(uint32_t v) {
    // Host values below 32768 are doubled and anything from 32768 up becomes 65535. So 16384 gives
    // 32768, 32767 gives 65534 and 32768 gives 65535.
    return v >= 32768 ? 65535 : 2 * v;
}
uint32_t DeepProRes(uint32_t v) {
    // Uses the same clamp as Deep, but below the clamp the value is scaled by 131072/65809 and
    // truncated, which equals Deep(v) times 65536/65809. For 16384 that is 2147483648 / 65809 =
    // 32632.
    return v >= 32768 ? 65535 : uint32_t(uint64_t(v) * 131072 / 65809);
}
uint32_t Byte(uint32_t b) {
    // Multiplying by 257 spreads a byte over the whole word: 0 stays 0, 128 gives 32896 and 255
    // gives 65535.
    return b * 257;
}
uint32_t ByteProRes(uint32_t b) {
    // 16842752 is 257 times 65536, so this is Byte(b) times 65536/65809, truncated. 255 gives
    // 65263, 128 gives 32759 and 1 gives 255.
    return uint32_t(uint64_t(b) * 16842752 / 65809);
}

// Holds the flags and host layout handed to the describe call, the frame geometry to build, and
// what the state and the sink must show afterwards.
struct BytesCase {
    const char* name;
    FrameEncodingFlags flags;
    // Selects DescribeAfterEffectsWorld instead of DescribeHostFrame. Kind, bottomUp and
    // encoderMayFlip only reach the state through the host-frame path.
    bool afterEffects;
    FramePixelKind kind;
    bool bottomUp;
    bool encoderMayFlip;
    int32_t width;
    int32_t height;
    int64_t padding; // bytes after each host row
    // Names the conversion the describe call must pick. The test stops at once when it differs,
    // because the expected stream is built from it.
    PxConvName conversion;
    // Expected value of state.flip, which is true only when turning the frame is left to the
    // encoder.
    bool flip;
    bool readsBottomUp;             // rows come from the last host row to the first
    std::vector<size_t> writeSizes; // empty: not checked here
};

// The writes of a converted frame of `rows` rows of `rowBytes` bytes: whole rows, as many as fit
// in a piece (one when a row is larger).
std::vector<size_t> Pieces(size_t rowBytes, size_t rows) {
    // Keeps at least one row per piece, so a row wider than kConversionPieceBytes still gives one
    // write per row. Without the floor of 1 the step would be zero and the loop would never end.
    // For example, with 2 rows per piece and 5 rows the sizes are 2, 2 and 1 rows.
    const size_t perPiece = std::max<size_t>(1, kConversionPieceBytes / rowBytes);
    std::vector<size_t> sizes;
    for (size_t done = 0; done < rows; done += perPiece)
        sizes.push_back(std::min(perPiece, rows - done) * rowBytes);
    return sizes;
}

// Fields are, in order: frame 16-bit, encoder input 16-bit, source 16-bit, ProRes, Premiere
// family. The empty set is an 8-bit world going to an 8-bit encoder input.
constexpr FrameEncodingFlags k8To8{};
constexpr FrameEncodingFlags k16To16{true, true, true, false, false};
constexpr FrameEncodingFlags k16To16ProRes{true, true, true, true, false};
constexpr FrameEncodingFlags k8To16{false, true, false, false, false};
constexpr FrameEncodingFlags k8To16ProRes{false, true, false, true, false};
constexpr FrameEncodingFlags k8To16ProResPremiere{false, true, false, true, true};
constexpr FrameEncodingFlags k8To8Premiere{false, false, false, false, true};

using K = FramePixelKind;
using C = PxConvName;

// Ae8ToH264Padded has 3-pixel rows of 12 bytes and writes {12, 11, 1} because Argb8AsBgr32 cuts
// the last row by one byte and adds a closing byte. The deep cases fit 3 x 2 pixels x 8 bytes = 48
// in one buffered write. Planar420OddSize at 3 x 3 writes three 3-byte luma rows, then two 2-byte
// rows per chroma plane, since (3 + 1) / 2 = 2.
const BytesCase kCases[] = {
    // After Effects worlds: always top-down, never flipped by the encoder.
    {"Ae16Padded",
     k16To16,
     true,
     K::AfterEffectsArgb,
     false,
     false,
     3,
     2,
     6,
     C::Argb16ToRgba64,
     false,
     false,
     {48}},
    {"Ae16Packed",
     k16To16,
     true,
     K::AfterEffectsArgb,
     false,
     false,
     3,
     2,
     0,
     C::Argb16ToRgba64,
     false,
     false,
     {48}},
    {"Ae16ProResPadded",
     k16To16ProRes,
     true,
     K::AfterEffectsArgb,
     false,
     false,
     3,
     2,
     2,
     C::Argb16ToRgba64ProRes,
     false,
     false,
     {48}},
    {"Ae8ToH264Padded",
     k8To8,
     true,
     K::AfterEffectsArgb,
     false,
     false,
     3,
     2,
     4,
     C::Argb8AsBgr32,
     false,
     false,
     {12, 11, 1}},
    {"Ae8ToH264Packed",
     k8To8,
     true,
     K::AfterEffectsArgb,
     false,
     false,
     3,
     3,
     0,
     C::Argb8AsBgr32,
     false,
     false,
     {12, 12, 11, 1}},
    {"Ae8ToH264OneRow",
     k8To8,
     true,
     K::AfterEffectsArgb,
     false,
     false,
     2,
     1,
     0,
     C::Argb8AsBgr32,
     false,
     false,
     {7, 1}},
    {"Ae8To16Padded",
     k8To16,
     true,
     K::AfterEffectsArgb,
     false,
     false,
     3,
     2,
     4,
     C::Argb8ToRgba64,
     false,
     false,
     {48}},
    {"Ae8To16ProResPadded",
     k8To16ProRes,
     true,
     K::AfterEffectsArgb,
     false,
     false,
     3,
     2,
     3,
     C::Argb8ToRgba64ProRes,
     false,
     false,
     {48}},
    // Exporter frames.
    {"BgraPackedFlippedByEncoder",
     k8To8Premiere,
     false,
     K::Bgra8,
     true,
     true,
     3,
     2,
     0,
     C::Bgra8PassThrough,
     true,
     false,
     {24}},
    {"BgraPaddedBottomUp",
     k8To8Premiere,
     false,
     K::Bgra8,
     true,
     true,
     3,
     2,
     4,
     C::Bgra8PassThrough,
     false,
     true,
     {12, 12}},
    {"BgraPackedNoFlipAllowed",
     k8To8Premiere,
     false,
     K::Bgra8,
     false,
     false,
     3,
     2,
     0,
     C::Bgra8PassThrough,
     false,
     false,
     {24}},
    {"BgraProResAlphaPaddedBottomUp",
     k8To16ProResPremiere,
     false,
     K::Rgba64EncoderInput,
     true,
     false,
     3,
     2,
     4,
     C::Bgra8ToRgba64ProRes,
     false,
     true,
     {48}},
    {"BgraProResAlphaPackedBottomUp",
     k8To16ProResPremiere,
     false,
     K::Rgba64EncoderInput,
     true,
     false,
     2,
     3,
     0,
     C::Bgra8ToRgba64ProRes,
     false,
     true,
     {48}},
    // Frames of several pieces: odd sizes, padded rows, the last piece short.
    {"Ae8To16ProResPieces", k8To16ProRes, true, K::AfterEffectsArgb, false, false, 1001, 71, 12,
     C::Argb8ToRgba64ProRes, false, false, Pieces(8 * 1001, 71)},
    {"Ae16Pieces", k16To16, true, K::AfterEffectsArgb, false, false, 517, 133, 6, C::Argb16ToRgba64,
     false, false, Pieces(8 * 517, 133)},
    {"BgraProResPiecesBottomUp", k8To16ProResPremiere, false, K::Rgba64EncoderInput, true, false,
     777, 95, 4, C::Bgra8ToRgba64ProRes, false, true, Pieces(8 * 777, 95)},
    {"Ae8To16RowLargerThanAPiece", k8To16, true, K::AfterEffectsArgb, false, false, 33333, 3, 4,
     C::Argb8ToRgba64, false, false, Pieces(8 * 33333, 3)},
    {"YuyvPacked",
     k8To8Premiere,
     false,
     K::Yuyv8,
     false,
     false,
     4,
     2,
     0,
     C::Yuyv8PassThrough,
     false,
     false,
     {16}},
    {"YuyvPadded",
     k8To8Premiere,
     false,
     K::Yuyv8,
     false,
     false,
     4,
     2,
     8,
     C::Yuyv8PassThrough,
     false,
     false,
     {8, 8}},
    {"HostBgraUpperPadded",
     k8To8Premiere,
     false,
     K::HostBgraUpper,
     false,
     false,
     2,
     2,
     4,
     C::HostBgraUpperAsBgr32,
     false,
     false,
     {8, 8}},
    {"HostVuyaAsBgr32",
     k8To8Premiere,
     false,
     K::HostVuya,
     false,
     false,
     2,
     2,
     0,
     C::Argb8AsBgr32,
     false,
     false,
     {8, 7, 1}},
    {"HostVuyaUpperAsBgr32",
     k8To8Premiere,
     false,
     K::HostVuyaUpper,
     false,
     false,
     2,
     2,
     4,
     C::Argb8AsBgr32,
     false,
     false,
     {8, 7, 1}},
    {"UnknownLayoutAsBgr32",
     k8To8Premiere,
     false,
     K::None,
     false,
     false,
     2,
     2,
     0,
     C::Argb8AsBgr32,
     false,
     false,
     {8, 7, 1}},
    {"Planar420Packed",
     k8To8Premiere,
     false,
     K::Yuv420Planar8,
     false,
     false,
     4,
     4,
     0,
     C::Yuv420PlanarPassThrough,
     false,
     false,
     {16, 2, 2, 2, 2}},
    {"Planar420Padded",
     k8To8Premiere,
     false,
     K::Yuv420Planar8,
     false,
     false,
     4,
     2,
     3,
     C::Yuv420PlanarPassThrough,
     false,
     false,
     {4, 4, 2, 2}},
    {"Planar420OddSize",
     k8To8Premiere,
     false,
     K::Yuv420Planar8,
     false,
     false,
     3,
     3,
     1,
     C::Yuv420PlanarPassThrough,
     false,
     false,
     {3, 3, 3, 2, 2, 2, 2}},
};

// Second and third stay empty except for planar 4:2:0, which needs both chroma planes.
struct HostPlanes {
    Plane main;
    Plane second;
    Plane third;
};

// Builds host memory with c.padding bytes after the used part of each row. The used row length
// follows the conversion: 8 bytes a pixel for deep ARGB (as ExpectedStream reads it), 2 for YUYV,
// 1 for luma and 4 for every other layout.
HostPlanes MakeFrame(const BytesCase& c) {
    HostPlanes planes;
    const int64_t w = c.width;
    switch (c.conversion) {
    case C::Argb16ToRgba64:
    case C::Argb16ToRgba64ProRes:
        planes.main = MakeDeepPlane(4 * w, c.height, c.padding);
        break;
    case C::Yuyv8PassThrough:
        planes.main = MakePlane(2 * w, c.height, c.padding, 0);
        break;
    case C::Yuv420PlanarPassThrough:
        planes.main = MakePlane(w, c.height, c.padding, 0);
        // Chroma planes are half size rounded up, so a 3 x 3 frame gets 2 x 2 planes.
        planes.second = MakePlane((w + 1) / 2, (c.height + 1) / 2, c.padding, 100);
        // Two extra padding bytes give the third plane a different row pitch from the second. A
        // conversion that stepped through one chroma plane with the other's row bytes would then
        // produce a different stream.
        planes.third = MakePlane((w + 1) / 2, (c.height + 1) / 2, c.padding + 2, 200);
        break;
    default:
        planes.main = MakePlane(4 * w, c.height, c.padding, 0);
        break;
    }
    return planes;
}

// The stream as the conversion table defines it, built row by row from the host planes.
std::vector<uint8_t> ExpectedStream(const BytesCase& c, const HostPlanes& f) {
    std::vector<uint8_t> out;
    const int64_t w = c.width;
    const int64_t h = c.height;
    // With readsBottomUp, output row r comes from host row rows - 1 - r. For 2 rows the stream
    // therefore starts with host row 1.
    auto hostRow = [&](const Plane& p, int64_t rows, int64_t r) {
        return p.Row(c.readsBottomUp ? rows - 1 - r : r);
    };
    // Copies only the used length of each row, so padding never enters the expected stream.
    auto copyRows = [&](const Plane& p, int64_t rows, int64_t length) {
        for (int64_t r = 0; r < rows; ++r) {
            const uint8_t* row = hostRow(p, rows, r);
            out.insert(out.end(), row, row + length);
        }
    };
    // Builds per-pixel words for the deep and 8-to-16 conversions. Argb8AsBgr32 is skipped here
    // because it copies bytes across row boundaries below.
    for (int64_t r = 0; r < h && c.conversion != C::Argb8AsBgr32; ++r) {
        const uint8_t* row = hostRow(f.main, h, r);
        for (int64_t x = 0; x < w; ++x) {
            // Both pointers are formed for every pixel: b steps 4 bytes for 8-bit layouts and d
            // steps 8 bytes for deep ones. Each case reads only the one matching its layout.
            const uint8_t* b = row + 4 * x;
            const uint8_t* d = row + 8 * x;
            switch (c.conversion) {
            case C::Argb16ToRgba64: // alpha, red, green, blue words
                // Channel 0 is alpha, so the order 1, 2, 3, 0 emits red, green, blue, then alpha.
                for (int ch : {1, 2, 3, 0})
                    PutWord(out, Deep(Word(d + 2 * ch)));
                break;
            case C::Argb16ToRgba64ProRes:
                for (int ch : {1, 2, 3})
                    PutWord(out, DeepProRes(Word(d + 2 * ch)));
                // Alpha stays on the plain Deep scale and only colour takes the ProRes scaling.
                // DeepProRes16384 therefore expects 32632 for colour and 32768 for alpha.
                PutWord(out, Deep(Word(d)));
                break;
            case C::Argb8ToRgba64:
                for (int ch : {1, 2, 3, 0})
                    PutWord(out, Byte(b[ch]));
                break;
            case C::Argb8ToRgba64ProRes:
                for (int ch : {1, 2, 3})
                    PutWord(out, ByteProRes(b[ch]));
                PutWord(out, Byte(b[0]));
                break;
            case C::Bgra8ToRgba64ProRes: // blue, green, red, alpha bytes
                // Indices 2, 1, 0 turn blue-green-red memory into red, green, blue words. Alpha at
                // index 3 goes last, through Byte.
                for (int ch : {2, 1, 0})
                    PutWord(out, ByteProRes(b[ch]));
                PutWord(out, Byte(b[3]));
                break;
            default:
                break;
            }
        }
    }
    switch (c.conversion) {
    case C::Argb8AsBgr32:
        // Each row from its second byte; the last row one byte short, then 255.
        for (int64_t r = 0; r < h; ++r) {
            // Rows are read top-down whatever readsBottomUp says; no case using this conversion
            // reads bottom-up.
            const uint8_t* row = f.main.Row(r);
            // Starting one byte in, each group of four holds the red, green and blue of one pixel
            // plus the alpha of the next. For the last pixel of a row that fourth byte is the
            // first padding byte, or the next row's alpha when rows are packed.
            out.insert(out.end(), row + 1, row + 1 + 4 * w - (r == h - 1 ? 1 : 0));
        }
        // The final 255 completes the last group of four, so the stream still holds 4 x w x h
        // bytes. For 3 x 2 that is 12 + 11 + 1 = 24.
        out.push_back(255);
        break;
    case C::Bgra8PassThrough:
    case C::HostBgraUpperAsBgr32:
        copyRows(f.main, h, 4 * w);
        break;
    case C::Yuyv8PassThrough:
        copyRows(f.main, h, 2 * w);
        break;
    case C::Yuv420PlanarPassThrough:
        copyRows(f.main, h, w);
        // Chroma follows luma, with the second plane before the third, each at half size rounded
        // up.
        copyRows(f.second, (h + 1) / 2, (w + 1) / 2);
        copyRows(f.third, (h + 1) / 2, (w + 1) / 2);
        break;
    default:
        break;
    }
    return out;
}

// Lets gtest print a failing parameter by its name rather than by its raw bytes.
void PrintTo(const BytesCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameConversionBytes : public testing::TestWithParam<BytesCase> {};

TEST_P(FrameConversionBytes, StreamMatchesTheConversionTable) {
    const BytesCase& c = GetParam();
    const HostPlanes frame = MakeFrame(c);

    FrameConversionState state;
    if (c.afterEffects) {
        DescribeAfterEffectsWorld(state, c.width, c.height, frame.main.rowBytes,
                                  frame.main.bytes.data(), c.flags);
    } else {
        DescribeHostFrame(state,
                          {c.width, c.height, frame.main.rowBytes, 1, frame.main.bytes.data(),
                           c.bottomUp, c.encoderMayFlip, c.kind},
                          c.flags);
        // Set for every host frame, but only the planar case builds non-empty planes.
        state.secondPlane = frame.second.bytes.data();
        state.secondPlaneRowBytes = frame.second.rowBytes;
        state.thirdPlane = frame.third.bytes.data();
        state.thirdPlaneRowBytes = frame.third.rowBytes;
    }
    // Stops the test on a mismatch, because every later byte comparison assumes this conversion.
    ASSERT_EQ(state.conversion, c.conversion);
    EXPECT_EQ(state.flip, c.flip);
    // For conversions that stream host rows without the buffer, packed must mean exactly zero
    // padding.
    if (!ConversionUsesBuffer(c.conversion)) {
        EXPECT_EQ(state.packed, c.padding == 0);
    }

    // A buffer with room to spare: the conversion must write exactly its own bytes.
    std::vector<uint8_t> buffer(size_t(state.bufferSize) + 16, 0xA5);
    // RecordingSink keeps each write: Stream joins them and Sizes lists their lengths.
    RecordingSink sink;
    const FrameWriteResult result = ConvertAndWriteFrame(state, buffer, sink.Sink());
    // An empty refusal means the frame was accepted; written means every write was taken.
    ASSERT_EQ(result.refusal, "");
    EXPECT_TRUE(result.written);

    const std::vector<uint8_t> expected = ExpectedStream(c, frame);
    EXPECT_EQ(sink.Stream(), expected);
    if (ConversionUsesBuffer(c.conversion)) {
        // Buffered conversions send exactly bufferSize bytes in total.
        EXPECT_EQ(sink.Stream().size(), state.bufferSize);
        // Every piece keeps its place until the frame is written: the encoder may still be
        // reading the earlier ones from the buffer.
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()))
            << "the buffer does not hold the whole frame after its last write";
    }
    // Pins both the split into pieces and the row-by-row writes against the table.
    EXPECT_EQ(sink.Sizes(), c.writeSizes);
    // The 16 spare bytes were filled with 0xA5, so any other value past bufferSize shows a write
    // beyond the size.
    for (size_t i = size_t(state.bufferSize); i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], 0xA5) << "buffer written past its size at " << i;
}

// Uses each case's name as the instance name, for example Table/FrameConversionBytes.Ae16Padded.
INSTANTIATE_TEST_SUITE_P(Table, FrameConversionBytes, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Channel values the conversion table names explicitly, in one pixel each.
struct ValueCase {
    const char* name;
    FrameEncodingFlags flags;
    FramePixelKind kind;
    bool afterEffects;
    std::vector<uint8_t> pixel;  // host bytes of one pixel
    std::vector<uint16_t> words; // red, green, blue, alpha
};

// Emits words in alpha, red, green, blue order, the deep layout ExpectedStream reads with alpha at
// word 0.
std::vector<uint8_t> Deep4(uint16_t a, uint16_t r, uint16_t g, uint16_t b) {
    std::vector<uint8_t> bytes;
    for (uint16_t v : {a, r, g, b})
        PutWord(bytes, v);
    return bytes;
}

// DeepAboveRangeClamps traces as follows. Red 40000 and alpha 65535 reach the 32768 clamp and give
// 65535. Green 32767 gives 4294836224 / 65809 = 65262. Blue 0 stays 0. BgraProRes holds the
// ByteProRes255 colours in reversed memory order with alpha 0, so its colour words match.
const ValueCase kValues[] = {
    {"Deep32768IsWhite",
     k16To16,
     K::AfterEffectsArgb,
     true,
     Deep4(32768, 32768, 32768, 32768),
     {65535, 65535, 65535, 65535}},
    {"Deep16384Doubles",
     k16To16,
     K::AfterEffectsArgb,
     true,
     Deep4(16384, 16384, 16384, 16384),
     {32768, 32768, 32768, 32768}},
    {"DeepProRes16384",
     k16To16ProRes,
     K::AfterEffectsArgb,
     true,
     Deep4(16384, 16384, 16384, 16384),
     {32632, 32632, 32632, 32768}},
    {"DeepAboveRangeClamps",
     k16To16ProRes,
     K::AfterEffectsArgb,
     true,
     Deep4(65535, 40000, 32767, 0),
     {65535, 65262, 0, 65535}},
    {"Byte255IsWhite",
     k8To16,
     K::AfterEffectsArgb,
     true,
     {255, 255, 255, 255},
     {65535, 65535, 65535, 65535}},
    {"ByteProRes255",
     k8To16ProRes,
     K::AfterEffectsArgb,
     true,
     {255, 255, 128, 1},
     {65263, 32759, 255, 65535}},
    {"BgraProRes",
     k8To16ProResPremiere,
     K::Rgba64EncoderInput,
     false,
     {1, 128, 255, 0},
     {65263, 32759, 255, 0}},
};

TEST(FrameConversionValues, NamedValuesBecomeTheirWords) {
    for (const ValueCase& c : kValues) {
        SCOPED_TRACE(c.name);
        FrameConversionState state;
        // Row bytes equal the pixel size, so the one-row frame is packed.
        const auto bytes = int64_t(c.pixel.size());
        if (c.afterEffects)
            DescribeAfterEffectsWorld(state, 1, 1, bytes, c.pixel.data(), c.flags);
        else
            DescribeHostFrame(state, {1, 1, bytes, 1, c.pixel.data(), false, false, c.kind},
                              c.flags);
        // Eight bytes hold one pixel of four 16-bit words, which is what every case here produces.
        std::vector<uint8_t> buffer(8);
        RecordingSink sink;
        ASSERT_EQ(ConvertAndWriteFrame(state, buffer, sink.Sink()).refusal, "");
        std::vector<uint8_t> expected;
        for (uint16_t w : c.words)
            PutWord(expected, w);
        EXPECT_EQ(sink.Stream(), expected);
    }
}

} // namespace
} // namespace tvx::test::conversions
