#pragma once

// The frame path of a render: how each host frame is described, which conversion turns it into
// the encoder's raw input, and the exact bytes that input receives. Nothing here knows about
// processes: the bytes go to a sink, so the session hands them to its video runner and tests and
// benchmarks look at them directly.
//
// CompressionSession keeps one FrameConversionState per render. PrepareFrameConversion (the
// exporter, which then sets the chroma planes of a "Yv17" frame) and UpdatePxConv (After Effects)
// describe each frame through DescribeHostFrame and DescribeAfterEffectsWorld; WriteFrames runs
// ConvertAndWriteFrame once for each time the host repeats the frame, handing the pieces to the
// video runner, and counts a frame written only while the session holds no error.
//
// The first description of a render fixes what the encoder is started with (size, raw input
// layout, vertical flip); LaunchVideoCompression reads frame.flip and the pixel kinds after it.

#include "core/session/FramePixelKind.h"
#include "core/session/PxConvName.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace tvx {

// What the conversion choice reads from the render's settings and host.
struct FrameEncodingFlags {
    bool frameIs16Bit = false;      // the frame in hand has 16 bits per channel
    bool encoderInput16Bit = false; // the encoder reads 16-bit RGBA
    bool source16Bit = false;       // named in the bit-depth error only
    bool proRes = false;            // codec family 2
    bool premiereFamily = false;    // Premiere Pro or Media Encoder
};

// One frame as the exporter's host hands it over.
struct HostFrame {
    int32_t width = 0;
    int32_t height = 0;
    int64_t rowBytes = 0; // distance between the starts of two rows
    int32_t repeatCount = 1;
    const uint8_t* pixels = nullptr; // the Y plane of planar frames
    bool bottomUp = false;           // the first row in memory is the picture's bottom row
    bool encoderMayFlip = false;     // a packed frame may be turned by the encoder ("vflip")
    FramePixelKind kind = FramePixelKind::None;
};

// The raw layouts the encoder can be started with; two frames with the same layout and size make
// the same number of bytes.
enum class EncoderRawInput { None, Rgba64, Bgr32, Bgra, Yuyv422, Yuv420Planar };

// Fixed by the first frame of a render: what the encoder was started with.
struct EncoderFrameLayout {
    int32_t width = 0;
    int32_t height = 0;
    EncoderRawInput input = EncoderRawInput::None;
    bool flip = false;
};

// The session's frame conversion state.
struct FrameConversionState {
    int32_t width = 0;
    int32_t height = 0;
    int64_t inputRowBytes = 0;
    int32_t repeatCount = 0;
    const uint8_t* pixels = nullptr;
    // U and V planes of planar 4:2:0 frames, set by the exporter after the description.
    const uint8_t* secondPlane = nullptr;
    int64_t secondPlaneRowBytes = 0;
    const uint8_t* thirdPlane = nullptr;
    int64_t thirdPlaneRowBytes = 0;

    FramePixelKind inputPixelKind = FramePixelKind::None;
    FramePixelKind outputPixelKind = FramePixelKind::None;
    int inputBytesPerPixel = 4;
    int outputBytesPerPixel = 4;
    int inputWordSize = 1;
    int outputWordSize = 1;
    int64_t outputRowBytes = 0;
    bool packed = false;   // host rows are exactly output-row-bytes long
    bool bottomUp = false; // rows are read from the last to the first
    bool flip = false;     // the encoder turns the picture ("vflip")
    uint64_t bufferSize = 0;
    PxConvName conversion = PxConvName::Argb8AsBgr32;

    // For the bit-depth error text.
    bool frameIs16Bit = false;
    bool source16Bit = false;

    // Set by the first description of the render and never changed after it.
    std::optional<EncoderFrameLayout> firstFrame;
    // The conversion buffer size of the first frame: what the adapter allocates once per render.
    uint64_t renderBufferSize = 0;
};

// The conversion rule: from the bit depths, the codec family, the host and the pixel kind.
PxConvName ChooseFrameConversion(const FrameEncodingFlags& flags, FramePixelKind kind);

// True for the conversions that fill the conversion buffer before writing it.
bool ConversionUsesBuffer(PxConvName conversion);

// The encoder's raw input that a conversion produces (None for the ones without a loop).
EncoderRawInput EncoderInputOf(PxConvName conversion);

// Records a host frame and chooses its conversion (the exporter's PrepareFrameConversion).
void DescribeHostFrame(FrameConversionState& state, const HostFrame& frame,
                       const FrameEncodingFlags& flags);

// The same for an After Effects world (UpdatePxConv): kind 5, repeated once, top-down, never
// flipped by the encoder.
void DescribeAfterEffectsWorld(FrameConversionState& state, int32_t width, int32_t height,
                               int64_t rowBytes, const uint8_t* pixels,
                               const FrameEncodingFlags& flags);

// Receives the raw stream's bytes in order; answers false when it did not take them all.
using FrameByteSink = std::function<bool(const uint8_t* data, size_t size)>;

struct FrameWriteResult {
    // Every write of the frame was taken whole.
    bool written = false;
    // Not empty: the frame was refused and nothing was written; the text says why.
    std::string refusal;
};

// Why the described frame cannot go to the encoder, or empty when it can. `bufferBytes` is the
// size of the conversion buffer the session holds (0 when it holds none).
std::string FindFrameRefusal(const FrameConversionState& state, size_t bufferBytes);

// The conversions that fill the buffer hand their bytes over in pieces of whole rows of at most
// this size (a row when one row is larger), each converted into its place in the buffer just
// before it is written; the buffer holds the whole frame when the last piece is written.
inline constexpr size_t kConversionPieceBytes = size_t(256) << 10;

// Converts the described frame once and hands its bytes to `sink`. The conversion buffer is only
// touched by the conversions that use it. Stops at the first write the sink does not take.
FrameWriteResult ConvertAndWriteFrame(const FrameConversionState& state, std::span<uint8_t> buffer,
                                      const FrameByteSink& sink);

} // namespace tvx
