// A frame coloured by quadrants goes through each conversion into the real encoder, which decodes
// it to RGB: every quadrant must come back in its colour and its place, for a first frame and for
// a second frame whose rows are padded differently.

#include "FrameFixture.h"
#include "platform/ChildProcess.h"
#include "tests/shared/FileContents.h"
#include "tests/shared/ScratchFolder.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace tvx::test::conversions {
namespace {

namespace fs = std::filesystem;
using K = FramePixelKind;
using C = PxConvName;

// 16 x 8 splits into 8 x 4 quadrants. Both sizes are even, so every YUYV pixel pair and every 2 x
// 2 chroma block lies inside a single quadrant.
constexpr int32_t kWidth = 16;
constexpr int32_t kHeight = 8;

struct Rgb {
    uint8_t r, g, b;
};

// Top left red, top right green, bottom left blue, bottom right white.
Rgb QuadrantColour(int64_t x, int64_t y) {
    // The halves split at x = 8 and y = 4.
    const bool right = x >= kWidth / 2;
    const bool bottom = y >= kHeight / 2;
    if (!bottom)
        return right ? Rgb{0, 255, 0} : Rgb{255, 0, 0};
    return right ? Rgb{255, 255, 255} : Rgb{0, 0, 255};
}

// Limited-range BT.601, what the encoder assumes for untagged raw YUV.
struct Yuv {
    uint8_t y, u, v;
};
// Maps 0 to 255 RGB to Y in 16 to 235 and chroma in 16 to 240, adding 0.5 before the cast to
// round. Red 255, 0, 0 gives Y 81, U 90, V 240.
Yuv ToYuv(Rgb c) {
    const double r = c.r, g = c.g, b = c.b;
    // Pins values outside 0 to 255 before the cast, since converting an out-of-range double to
    // uint8_t is undefined.
    auto clamp = [](double v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v + 0.5); };
    return {clamp(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255),
            clamp(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255),
            clamp(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255)};
}

// Lists the host byte layouts the test can paint. Rgba8 is the memory order painted for
// HostBgraUpper frames.
enum class Memory { Argb8, Argb16, Bgra8, Rgba8, Yuyv8, Planar420 };

struct EncoderCase {
    const char* name;
    FrameEncodingFlags flags;
    bool afterEffects;
    FramePixelKind kind;
    Memory memory;
    bool bottomUp;
    bool encoderMayFlip;
    // Padding of the first frame; the second frame adds 8 bytes to it.
    int64_t firstPadding;
    PxConvName conversion;
    // Raw pixel format named to the encoder for the converted stream. If it does not match what
    // the conversion emits, the decoded colours or places come out wrong.
    const char* rawFormat;
};

constexpr FrameEncodingFlags k8{};
constexpr FrameEncodingFlags kPremiere8{false, false, false, false, true};

const EncoderCase kCases[] = {
    {"Ae16",
     {true, true, true, false, false},
     true,
     K::AfterEffectsArgb,
     Memory::Argb16,
     false,
     false,
     0,
     C::Argb16ToRgba64,
     "rgba64le"},
    {"Ae16ProRes",
     {true, true, true, true, false},
     true,
     K::AfterEffectsArgb,
     Memory::Argb16,
     false,
     false,
     16,
     C::Argb16ToRgba64ProRes,
     "rgba64le"},
    {"Ae8H264", k8, true, K::AfterEffectsArgb, Memory::Argb8, false, false, 0, C::Argb8AsBgr32,
     "bgr32"},
    {"Ae8Hap",
     {false, true, false, false, false},
     true,
     K::AfterEffectsArgb,
     Memory::Argb8,
     false,
     false,
     8,
     C::Argb8ToRgba64,
     "rgba64le"},
    {"Ae8ProRes",
     {false, true, false, true, false},
     true,
     K::AfterEffectsArgb,
     Memory::Argb8,
     false,
     false,
     0,
     C::Argb8ToRgba64ProRes,
     "rgba64le"},
    {"BgraPackedFlippedByEncoder", kPremiere8, false, K::Bgra8, Memory::Bgra8, true, true, 0,
     C::Bgra8PassThrough, "bgra"},
    {"BgraPaddedReversedHere", kPremiere8, false, K::Bgra8, Memory::Bgra8, true, true, 8,
     C::Bgra8PassThrough, "bgra"},
    {"Yuyv", kPremiere8, false, K::Yuyv8, Memory::Yuyv8, false, false, 0, C::Yuyv8PassThrough,
     "yuyv422"},
    {"Planar420", kPremiere8, false, K::Yuv420Planar8, Memory::Planar420, false, false, 0,
     C::Yuv420PlanarPassThrough, "yuv420p"},
    {"HostBgraUpper", kPremiere8, false, K::HostBgraUpper, Memory::Rgba8, false, false, 4,
     C::HostBgraUpperAsBgr32, "bgr32"},
    {"BgraProResAlpha",
     {false, true, false, true, true},
     false,
     K::Rgba64EncoderInput,
     Memory::Bgra8,
     true,
     false,
     0,
     C::Bgra8ToRgba64ProRes,
     "rgba64le"},
};

struct PaintedFrame {
    Plane main, second, third;
};

PaintedFrame Paint(const EncoderCase& c, int64_t padding) {
    PaintedFrame f;
    // Argb16 pixels take 8 bytes. The YUYV and planar cases return before this value is used.
    const int64_t bytesPerPixel = c.memory == Memory::Argb16 ? 8 : 4;
    auto pictureRow = [&](int64_t memoryRow) {
        // For bottom-up frames memory row 0 holds the last picture row, so the picture sits upside
        // down in memory.
        return c.bottomUp ? kHeight - 1 - memoryRow : memoryRow;
    };
    switch (c.memory) {
    case Memory::Yuyv8:
        f.main = MakePlane(2 * kWidth, kHeight, padding, 0);
        for (int64_t r = 0; r < kHeight; ++r) {
            // x steps by two because one Y-U-Y-V group covers two pixels. Both get the left
            // pixel's values, which is the same colour since pairs never straddle x = 8.
            for (int64_t x = 0; x < kWidth; x += 2) {
                const Yuv yuv = ToYuv(QuadrantColour(x, pictureRow(r)));
                uint8_t* p = f.main.bytes.data() + r * f.main.rowBytes + 2 * x;
                p[0] = yuv.y, p[1] = yuv.u, p[2] = yuv.y, p[3] = yuv.v;
            }
        }
        return f;
    case Memory::Planar420:
        f.main = MakePlane(kWidth, kHeight, padding, 0);
        // Chroma planes get 2 and 4 extra padding bytes, so the three planes have three different
        // pitches.
        f.second = MakePlane(kWidth / 2, kHeight / 2, padding + 2, 0);
        f.third = MakePlane(kWidth / 2, kHeight / 2, padding + 4, 0);
        // All four pixels of a 2 x 2 block write the same chroma sample, which agrees because
        // quadrant edges fall on even rows and columns. bottomUp is not applied, and no planar
        // case is bottom-up.
        for (int64_t r = 0; r < kHeight; ++r) {
            for (int64_t x = 0; x < kWidth; ++x) {
                const Yuv yuv = ToYuv(QuadrantColour(x, r));
                f.main.bytes[size_t(r * f.main.rowBytes + x)] = yuv.y;
                f.second.bytes[size_t(r / 2 * f.second.rowBytes + x / 2)] = yuv.u;
                f.third.bytes[size_t(r / 2 * f.third.rowBytes + x / 2)] = yuv.v;
            }
        }
        return f;
    default:
        break;
    }
    f.main = MakePlane(bytesPerPixel * kWidth, kHeight, padding, 0);
    for (int64_t r = 0; r < kHeight; ++r) {
        for (int64_t x = 0; x < kWidth; ++x) {
            const Rgb rgb = QuadrantColour(x, pictureRow(r));
            uint8_t* p = f.main.bytes.data() + r * f.main.rowBytes + bytesPerPixel * x;
            switch (c.memory) {
            case Memory::Argb8:
                // Alpha is opaque in every layout: 255 for bytes and 32768 for deep words.
                p[0] = 255, p[1] = rgb.r, p[2] = rgb.g, p[3] = rgb.b;
                break;
            case Memory::Bgra8:
                p[0] = rgb.b, p[1] = rgb.g, p[2] = rgb.r, p[3] = 255;
                break;
            case Memory::Rgba8:
                p[0] = rgb.r, p[1] = rgb.g, p[2] = rgb.b, p[3] = 255;
                break;
            case Memory::Argb16: {
                // After Effects' 16-bit range: 32768 is full.
                const uint16_t words[4] = {32768, uint16_t(rgb.r ? 32768 : 0),
                                           uint16_t(rgb.g ? 32768 : 0),
                                           uint16_t(rgb.b ? 32768 : 0)};
                std::memcpy(p, words, sizeof words);
                break;
            }
            default:
                break;
            }
        }
    }
    return f;
}

// Chroma planes are attached only for planar frames, because the host frame carries only the main
// plane.
void Describe(const EncoderCase& c, const PaintedFrame& f, FrameConversionState& state) {
    if (c.afterEffects) {
        DescribeAfterEffectsWorld(state, kWidth, kHeight, f.main.rowBytes, f.main.bytes.data(),
                                  c.flags);
        return;
    }
    DescribeHostFrame(state,
                      {kWidth, kHeight, f.main.rowBytes, 1, f.main.bytes.data(), c.bottomUp,
                       c.encoderMayFlip, c.kind},
                      c.flags);
    if (c.memory == Memory::Planar420) {
        state.secondPlane = f.second.bytes.data();
        state.secondPlaneRowBytes = f.second.rowBytes;
        state.thirdPlane = f.third.bytes.data();
        state.thirdPlaneRowBytes = f.third.rowBytes;
    }
}

void PrintTo(const EncoderCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameConversionEncoder : public testing::TestWithParam<EncoderCase> {
protected:
    // Gives each case its own scratch folder, so parameterised runs never share an output file.
    ScratchFolder scratch{std::string("tvx-conversions-") + GetParam().name};
    // Declared after scratch so the folder exists before this reference binds to its path.
    const fs::path& folder = scratch.Path();
};

TEST_P(FrameConversionEncoder, QuadrantsComeBackInTheirColoursAndPlaces) {
    const EncoderCase& c = GetParam();
    // The second frame differs from the first only in its row padding.
    const PaintedFrame first = Paint(c, c.firstPadding);
    // Adding 8 bytes makes the second frame padded even when the first is packed, which the packed
    // check below relies on.
    const PaintedFrame second = Paint(c, c.firstPadding + 8);

    FrameConversionState state;
    Describe(c, first, state);
    ASSERT_EQ(state.conversion, c.conversion);
    const fs::path output = folder / "out.rgb";
    // The encoder reads raw frames of the case's format and size from standard input and writes
    // them as rgb24 to the output file.
    std::vector<std::string> argv = {TVX_BIN_DIR "/ffvantor",
                                     "-nostdin",
                                     "-loglevel",
                                     "error",
                                     "-y",
                                     "-f",
                                     "rawvideo",
                                     "-pix_fmt",
                                     c.rawFormat,
                                     "-s",
                                     std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                     "-i",
                                     "-"};
    // When the state leaves turning to the encoder, the vflip filter does it. Otherwise the
    // conversion must already deliver picture rows top-down.
    if (state.flip) {
        argv.push_back("-vf");
        argv.push_back("vflip");
    }
    for (const char* arg : {"-f", "rawvideo", "-pix_fmt", "rgb24"})
        argv.push_back(arg);
    argv.push_back(output.string());

    ChildProcess encoder;
    ChildProcess::StartStep failedStep{};
    ASSERT_TRUE(encoder.Start(argv, failedStep)) << "cannot start " << argv[0];
    // Returns WriteAll's result, so a write the encoder does not take within 60 seconds fails the
    // frame.
    auto sink = [&](const uint8_t* data, size_t size) {
        size_t written = 0;
        return encoder.WriteAll(data, size, written, std::chrono::seconds(60));
    };
    // Sized from the first frame's state and reused for the second, which has the same width and
    // height.
    std::vector<uint8_t> buffer(size_t(state.bufferSize));
    FrameWriteResult result = ConvertAndWriteFrame(state, buffer, sink);
    ASSERT_EQ(result.refusal, "");
    EXPECT_TRUE(result.written);
    // Describing the same state again applies the later-frame rules, such as keeping the first
    // frame's flip.
    Describe(c, second, state);
    EXPECT_FALSE(state.packed);
    result = ConvertAndWriteFrame(state, buffer, sink);
    ASSERT_EQ(result.refusal, "");
    EXPECT_TRUE(result.written);
    // Closing standard input ends the stream so the encoder can finish and exit.
    ASSERT_TRUE(encoder.CloseInput());

    std::string errors;
    char chunk[1024];
    // Collects all of the encoder's error output so it can be shown if the exit code or output
    // size is wrong.
    for (ptrdiff_t n; (n = encoder.ReadError(chunk, sizeof chunk)) > 0;)
        errors.append(chunk, size_t(n));
    ASSERT_TRUE(encoder.Wait(std::chrono::seconds(60)));
    ASSERT_EQ(encoder.ExitCode(), 0) << errors;

    const std::string bytes = ReadFile(output);
    const std::vector<uint8_t> decoded(bytes.begin(), bytes.end());
    // Expects two frames of 16 x 8 rgb24 pixels at 3 bytes each, which is 768 bytes.
    ASSERT_EQ(decoded.size(), size_t(2 * kWidth * kHeight * 3)) << errors;
    for (int frame = 0; frame < 2; ++frame) {
        // No sample point lies on rows 3 or 4 or columns 7 or 8, so blending along quadrant edges
        // cannot affect the check.
        for (int64_t y : {1, 2, 5, 6}) {
            for (int64_t x : {1, 5, 10, 14}) {
                // Offsets by frame, then row, then column, at 3 bytes a pixel.
                const uint8_t* p = &decoded[size_t(((frame * kHeight + y) * kWidth + x) * 3)];
                const Rgb want = QuadrantColour(x, y);
                SCOPED_TRACE("frame " + std::to_string(frame) + " at " + std::to_string(x) + "," +
                             std::to_string(y));
                // A tolerance of 12 absorbs the rounding of the YUV and ProRes scalings.
                EXPECT_NEAR(p[0], want.r, 12);
                EXPECT_NEAR(p[1], want.g, 12);
                EXPECT_NEAR(p[2], want.b, 12);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Conversions, FrameConversionEncoder, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::test::conversions
