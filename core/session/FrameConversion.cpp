#include "core/session/FrameConversion.h"

#include "core/session/FrameConversionKernels.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace tvx {
namespace {

template <typename... Args> std::string Format(const char* format, Args... args) {
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

const char* RawInputName(EncoderRawInput input) {
    switch (input) {
    case EncoderRawInput::Rgba64:
        return "rgba64le";
    case EncoderRawInput::Bgr32:
        return "bgr32";
    case EncoderRawInput::Bgra:
        return "bgra";
    case EncoderRawInput::Yuyv422:
        return "yuyv422";
    case EncoderRawInput::Yuv420Planar:
        return "yuv420p";
    case EncoderRawInput::None:
        break;
    }
    return "none";
}

// Pixels of a 4:2:2 packed row come in pairs sharing one chroma sample: the encoder reads a whole
// pair for an odd last pixel too.
int64_t YuyvRowBytes(int64_t width) {
    return 4 * ((width + 1) / 2);
}

// Bytes of output per row of the picture, by the frame's layout (for planar frames: the Y row).
int64_t OutputRowBytesOf(FramePixelKind kind, int outputBytesPerPixel, int64_t width) {
    switch (kind) {
    case FramePixelKind::Yuyv8:
        return YuyvRowBytes(width);
    case FramePixelKind::Yuv420Planar8:
        return width;
    case FramePixelKind::Yuv422Planar10:
        return 4 * width;
    default:
        return outputBytesPerPixel * width;
    }
}

// The chroma planes of a 4:2:0 frame as the encoder reads them: an odd size rounds up, so an odd
// row or column of luma still has its chroma sample.
int64_t ChromaWidth(const FrameConversionState& state) {
    return (int64_t{state.width} + 1) / 2;
}
int64_t ChromaHeight(const FrameConversionState& state) {
    return (int64_t{state.height} + 1) / 2;
}

// Host bytes each row of the frame must hold for its conversion to stay inside the row.
int64_t HostRowBytesNeeded(const FrameConversionState& state) {
    const int64_t width = state.width;
    switch (state.conversion) {
    case PxConvName::Argb16ToRgba64:
    case PxConvName::Argb16ToRgba64ProRes:
        return 8 * width;
    case PxConvName::Argb8AsBgr32:
    case PxConvName::Argb8ToRgba64:
    case PxConvName::Argb8ToRgba64ProRes:
    case PxConvName::Bgra8ToRgba64ProRes:
        return 4 * width;
    case PxConvName::Yuyv8PassThrough:
        // Every pixel's luma and the chroma byte beside it; an odd last pair may be cut short and
        // is completed when written.
        return 2 * width;
    default:
        return state.outputRowBytes;
    }
}

const uint8_t* HostRow(const uint8_t* start, int64_t rowBytes, int64_t height, int64_t row,
                       bool bottomUp) {
    return start + (bottomUp ? height - 1 - row : row) * rowBytes;
}

bool WriteRows(const uint8_t* start, int64_t rowBytes, int64_t rows, int64_t bytesPerRow,
               bool bottomUp, const FrameByteSink& sink) {
    for (int64_t r = 0; r < rows; ++r) {
        if (!sink(HostRow(start, rowBytes, rows, r, bottomUp), size_t(bytesPerRow)))
            return false;
    }
    return true;
}

// Rows straight from the host frame: the whole frame in one write when its rows follow each other
// in the order the encoder reads them.
bool WritePassThrough(const FrameConversionState& state, const FrameByteSink& sink) {
    if (state.packed && !state.bottomUp)
        return sink(state.pixels, size_t(state.bufferSize));
    return WriteRows(state.pixels, state.inputRowBytes, state.height, state.outputRowBytes,
                     state.bottomUp, sink);
}

// "yuyv422" rows. A host row of an odd width may stop after the last pixel's luma and blue
// difference: the pair is completed from that pixel (its luma again) and the red difference of the
// pair before it, as the encoder reads whole pairs.
bool WriteYuyv(const FrameConversionState& state, const FrameByteSink& sink) {
    if (state.inputRowBytes >= state.outputRowBytes)
        return WritePassThrough(state, sink);
    const int64_t given = 2 * int64_t{state.width};
    for (int64_t r = 0; r < state.height; ++r) {
        const uint8_t* row =
            HostRow(state.pixels, state.inputRowBytes, state.height, r, state.bottomUp);
        const uint8_t completion[2] = {row[given - 2], given >= 6 ? row[given - 3] : uint8_t(128)};
        if (!sink(row, size_t(given)) || !sink(completion, sizeof completion))
            return false;
    }
    return true;
}

bool WritePlanar420(const FrameConversionState& state, const FrameByteSink& sink) {
    if (!WritePassThrough(state, sink))
        return false;
    const int64_t chromaWidth = ChromaWidth(state);
    const int64_t chromaHeight = ChromaHeight(state);
    return WriteRows(state.secondPlane, state.secondPlaneRowBytes, chromaHeight, chromaWidth,
                     state.bottomUp, sink) &&
           WriteRows(state.thirdPlane, state.thirdPlaneRowBytes, chromaHeight, chromaWidth,
                     state.bottomUp, sink);
}

// 8-bit ARGB read one byte late: each four-byte group is red, green, blue and the next pixel's
// alpha, which is what "bgr32" means on this byte order. The last row stops one byte short, so
// nothing past the frame is read, and a 255 stands for the missing alpha.
bool WriteArgbOneByteLate(const FrameConversionState& state, const FrameByteSink& sink) {
    const int64_t rowOut = 4 * int64_t{state.width};
    for (int64_t r = 0; r + 1 < state.height; ++r) {
        if (!sink(state.pixels + r * state.inputRowBytes + 1, size_t(rowOut)))
            return false;
    }
    static constexpr uint8_t opaque = 255;
    return sink(state.pixels + (state.height - 1) * state.inputRowBytes + 1, size_t(rowOut - 1)) &&
           sink(&opaque, 1);
}

using RowKernel = void (*)(const uint8_t*, uint8_t*, size_t);

RowKernel KernelOf(PxConvName conversion) {
    switch (conversion) {
    case PxConvName::Argb16ToRgba64:
        return ConvertArgb16Row;
    case PxConvName::Argb16ToRgba64ProRes:
        return ConvertArgb16RowProRes;
    case PxConvName::Argb8ToRgba64:
        return ConvertArgb8Row;
    case PxConvName::Argb8ToRgba64ProRes:
        return ConvertArgb8RowProRes;
    case PxConvName::Bgra8ToRgba64ProRes:
        return ConvertBgra8RowProRes;
    default:
        return nullptr;
    }
}

bool WriteConverted(const FrameConversionState& state, std::span<uint8_t> buffer,
                    const FrameByteSink& sink) {
    const RowKernel kernel = KernelOf(state.conversion);
    // After Effects worlds are always top-down; only the exporter's BGRA conversion may read
    // its rows from the last.
    const bool bottomUp = state.bottomUp && state.conversion == PxConvName::Bgra8ToRgba64ProRes;
    // A piece of whole rows at a time, converted into its place in the buffer and written at
    // once, while its bytes are still in the processor's cache: the encoder reads a piece while
    // the next one is converted, rather than the whole 16.6 MB of a 1080p frame of 16-bit words
    // after all of it was converted. The buffer keeps every piece until the frame is written.
    const int64_t rowsPerPiece = std::max<int64_t>(
        1, int64_t(kConversionPieceBytes) / std::max<int64_t>(1, state.outputRowBytes));
    for (int64_t first = 0; first < state.height; first += rowsPerPiece) {
        const int64_t rows = std::min(rowsPerPiece, int64_t{state.height} - first);
        for (int64_t r = 0; r < rows; ++r) {
            kernel(HostRow(state.pixels, state.inputRowBytes, state.height, first + r, bottomUp),
                   buffer.data() + (first + r) * state.outputRowBytes, size_t(state.width));
        }
        if (!sink(buffer.data() + first * state.outputRowBytes,
                  size_t(rows * state.outputRowBytes)))
            return false;
    }
    return true;
}

void Describe(FrameConversionState& state, const HostFrame& frame, const FrameEncodingFlags& flags,
              bool afterEffects) {
    state.width = frame.width;
    state.height = frame.height;
    state.inputRowBytes = frame.rowBytes;
    state.repeatCount = frame.repeatCount;
    state.pixels = frame.pixels;
    state.inputPixelKind = frame.kind;
    state.outputPixelKind = frame.kind;
    state.inputBytesPerPixel = flags.frameIs16Bit ? 8 : 4;
    state.outputBytesPerPixel = flags.encoderInput16Bit ? 8 : 4;
    state.inputWordSize = state.inputBytesPerPixel / 4;
    state.outputWordSize = state.outputBytesPerPixel / 4;
    // Every layout has a whole number of bytes per row, so the row size is exact in integers.
    state.outputRowBytes =
        afterEffects ? int64_t{state.outputBytesPerPixel} * frame.width
                     : OutputRowBytesOf(frame.kind, state.outputBytesPerPixel, frame.width);
    state.packed = frame.rowBytes == state.outputRowBytes;
    state.bufferSize = uint64_t(std::max<int64_t>(frame.height, 0)) *
                       uint64_t(std::max<int64_t>(state.outputRowBytes, 0));
    state.conversion = ChooseFrameConversion(flags, frame.kind);
    state.frameIs16Bit = flags.frameIs16Bit;
    state.source16Bit = flags.source16Bit;

    if (!state.firstFrame) {
        state.flip = frame.encoderMayFlip && state.packed;
        state.firstFrame = EncoderFrameLayout{frame.width, frame.height,
                                              EncoderInputOf(state.conversion), state.flip};
        state.renderBufferSize = state.bufferSize;
    }
    // The encoder was started with the first frame's flip; a later frame with other row bytes
    // must not be reversed here as well, or it would come out upside down.
    state.flip = state.firstFrame->flip;
    state.bottomUp = frame.bottomUp && !state.flip;
}

} // namespace

PxConvName ChooseFrameConversion(const FrameEncodingFlags& flags, FramePixelKind kind) {
    const bool proRes = flags.proRes;
    if (flags.frameIs16Bit && flags.encoderInput16Bit)
        return proRes ? PxConvName::Argb16ToRgba64ProRes : PxConvName::Argb16ToRgba64;
    if (flags.encoderInput16Bit) {
        if (!proRes)
            return PxConvName::Argb8ToRgba64;
        return flags.premiereFamily ? PxConvName::Bgra8ToRgba64ProRes
                                    : PxConvName::Argb8ToRgba64ProRes;
    }
    if (flags.frameIs16Bit)
        return proRes ? PxConvName::Deep16To8ProRes : PxConvName::Deep16To8;
    switch (kind) {
    case FramePixelKind::Bgra8:
        return PxConvName::Bgra8PassThrough;
    case FramePixelKind::Yuyv8:
        return PxConvName::Yuyv8PassThrough;
    case FramePixelKind::HostBgraUpper:
        return PxConvName::HostBgraUpperAsBgr32;
    case FramePixelKind::Yuv420Planar8:
        return PxConvName::Yuv420PlanarPassThrough;
    default:
        return PxConvName::Argb8AsBgr32;
    }
}

bool ConversionUsesBuffer(PxConvName conversion) {
    return KernelOf(conversion) != nullptr;
}

EncoderRawInput EncoderInputOf(PxConvName conversion) {
    switch (conversion) {
    case PxConvName::Argb16ToRgba64:
    case PxConvName::Argb16ToRgba64ProRes:
    case PxConvName::Argb8ToRgba64:
    case PxConvName::Argb8ToRgba64ProRes:
    case PxConvName::Bgra8ToRgba64ProRes:
        return EncoderRawInput::Rgba64;
    case PxConvName::Argb8AsBgr32:
    case PxConvName::HostBgraUpperAsBgr32:
        return EncoderRawInput::Bgr32;
    case PxConvName::Bgra8PassThrough:
        return EncoderRawInput::Bgra;
    case PxConvName::Yuyv8PassThrough:
        return EncoderRawInput::Yuyv422;
    case PxConvName::Yuv420PlanarPassThrough:
        return EncoderRawInput::Yuv420Planar;
    default:
        return EncoderRawInput::None;
    }
}

void DescribeHostFrame(FrameConversionState& state, const HostFrame& frame,
                       const FrameEncodingFlags& flags) {
    Describe(state, frame, flags, false);
}

void DescribeAfterEffectsWorld(FrameConversionState& state, int32_t width, int32_t height,
                               int64_t rowBytes, const uint8_t* pixels,
                               const FrameEncodingFlags& flags) {
    HostFrame world;
    world.width = width;
    world.height = height;
    world.rowBytes = rowBytes;
    world.repeatCount = 1;
    world.pixels = pixels;
    world.kind = FramePixelKind::AfterEffectsArgb;
    Describe(state, world, flags, true);
}

std::string FindFrameRefusal(const FrameConversionState& state, size_t bufferBytes) {
    if (!state.firstFrame)
        return "No frame was described before writing";
    const EncoderRawInput input = EncoderInputOf(state.conversion);
    if (input == EncoderRawInput::None) {
        return Format("Error bit depth (%d,%d) or UNHANDLED (%d)", state.frameIs16Bit ? 16 : 8,
                      state.source16Bit ? 16 : 8, int(state.conversion));
    }
    if (state.width <= 0 || state.height <= 0)
        return Format("Frame size %dx%d is not valid", state.width, state.height);
    const EncoderFrameLayout& first = *state.firstFrame;
    if (state.width != first.width || state.height != first.height) {
        return Format("Frame size %dx%d differs from the first frame of the render (%dx%d)",
                      state.width, state.height, first.width, first.height);
    }
    if (input != first.input) {
        return Format("Frame layout differs from the first frame of the render (encoder input %s "
                      "instead of %s)",
                      RawInputName(input), RawInputName(first.input));
    }
    if (!state.pixels)
        return "Frame has no pixels";
    const int64_t needed = HostRowBytesNeeded(state);
    if (state.inputRowBytes < needed) {
        return Format("Frame row bytes (%" PRId64 ") are fewer than a row needs (%" PRId64 ")",
                      state.inputRowBytes, needed);
    }
    if (state.conversion == PxConvName::Yuv420PlanarPassThrough) {
        const int64_t chromaWidth = ChromaWidth(state);
        if (!state.secondPlane || !state.thirdPlane)
            return "Frame has no chroma planes";
        if (state.secondPlaneRowBytes < chromaWidth || state.thirdPlaneRowBytes < chromaWidth) {
            return Format("Frame chroma row bytes (%" PRId64 ", %" PRId64
                          ") are fewer than a row needs (%" PRId64 ")",
                          state.secondPlaneRowBytes, state.thirdPlaneRowBytes, chromaWidth);
        }
    }
    if (ConversionUsesBuffer(state.conversion) && bufferBytes < state.bufferSize) {
        return Format("Frame conversion buffer holds %zu bytes, the frame needs %" PRIu64,
                      bufferBytes, state.bufferSize);
    }
    return {};
}

FrameWriteResult ConvertAndWriteFrame(const FrameConversionState& state, std::span<uint8_t> buffer,
                                      const FrameByteSink& sink) {
    FrameWriteResult result;
    result.refusal = FindFrameRefusal(state, buffer.size());
    if (!result.refusal.empty())
        return result;
    switch (state.conversion) {
    case PxConvName::Argb8AsBgr32:
        result.written = WriteArgbOneByteLate(state, sink);
        break;
    case PxConvName::Bgra8PassThrough:
    case PxConvName::HostBgraUpperAsBgr32:
        result.written = WritePassThrough(state, sink);
        break;
    case PxConvName::Yuyv8PassThrough:
        result.written = WriteYuyv(state, sink);
        break;
    case PxConvName::Yuv420PlanarPassThrough:
        result.written = WritePlanar420(state, sink);
        break;
    default:
        result.written = WriteConverted(state, buffer, sink);
        break;
    }
    return result;
}

} // namespace tvx
