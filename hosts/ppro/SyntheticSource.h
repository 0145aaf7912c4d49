#pragma once
// The test host's sequence: a colour picture whose orientation and frame number can be read back
// from an encoded file, and a distinct sine on every audio channel.
//
// The picture (top-down coordinates): four coloured quadrants, a white square in the top-left
// corner, and across the middle a band holding the frame number twice, as decimal digits and as
// 16 binary cells (bit 0 on the left; a set bit is white, a clear one black). With a source
// alpha, each quadrant has its own opacity, a patch in the bottom-right corner (the size of the
// corner square) is fully transparent, and the band and the corner square stay opaque.
//
// A frame is drawn once in its pixel format; every further frame redraws only the band, and of
// its rows only the few that differ are computed (the rest are copies), so the host costs next
// to nothing beside the encoder.

#include "hostsdk/premiere/ExporterTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tvx::pprohost {

struct Rgba8 {
    std::uint8_t r, g, b, a;
};

struct Rect {
    int x, y, width, height; // top-down
};

// The picture's geometry and colours, shared with the tests that read encoded frames back.
struct PatternGeometry {
    static constexpr int kFrameBits = 16;
    // Quadrants: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
    static Rgba8 QuadrantColour(int quadrant, bool alpha);
    static constexpr Rgba8 kCornerColour{255, 255, 255, 255};
    static constexpr Rgba8 kBitOn{235, 235, 235, 255};
    static constexpr Rgba8 kBitOff{16, 16, 16, 255};

    PatternGeometry(int width, int height);
    // The band redrawn every frame (even-aligned, so 4:2:2 and 4:2:0 layouts redraw whole blocks).
    Rect band;
    Rect corner;
    Rect clearPatch; // alpha 0 with a source alpha; the quadrant's colour otherwise
    // Centre of the binary cell of bit `bit` (0 .. kFrameBits-1).
    void BitCentre(int bit, int& x, int& y) const;
    // Centre of a quadrant, away from the corner square and the band.
    void QuadrantCentre(int quadrant, int& x, int& y) const;
    Rgba8 PixelAt(int x, int y, std::uint32_t frame, bool alpha) const;
    // Rows of the same class hold the same pixels in every frame: only one of them is computed.
    int RowClass(int y) const;

    int width, height;

private:
    int cellsLeft_, cellWidth_, cellsTop_, cellHeight_;
    int digitsLeft_, digitsTop_, digitScale_;
};

// One frame buffer in a host pixel format. Rows may be padded past what a row needs.
class SyntheticFrame {
public:
    // `rowPadding` bytes are added to every row (the planes of "Yv17" too).
    SyntheticFrame(ppro::uint32 pixelFormat, int width, int height, bool alpha, int rowPadding);

    // Draws frame `frame`: the whole picture the first time, then only the band.
    void Draw(std::uint32_t frame);

    ppro::uint32 PixelFormat() const { return format_; }
    int Width() const { return geometry_.width; }
    int Height() const { return geometry_.height; }
    // The first plane (all of a packed format) and its row bytes.
    char* Pixels() { return plane_[0]; }
    ppro::int32 RowBytes() const {
        return reportedRowBytes_ != 0 ? reportedRowBytes_ : rowBytes_[0];
    }
    // Planar "Yv17": plane 0 is Y, 1 is U, 2 is V.
    char* Plane(int index) { return plane_[index]; }
    ppro::uint32 PlaneRowBytes(int index) const { return ppro::uint32(rowBytes_[index]); }

    // Lies about the row bytes it reports (a damaged host), keeping the real layout.
    // Drawing keeps to the real row bytes: rows laid at the reported ones would overlap.
    void ReportRowBytes(ppro::int32 rowBytes) { reportedRowBytes_ = rowBytes; }

    static bool Supported(ppro::uint32 pixelFormat);

private:
    void DrawRect(const Rect& area, std::uint32_t frame);

    ppro::uint32 format_;
    PatternGeometry geometry_;
    bool alpha_;
    bool drawn_ = false;
    std::vector<char> storage_;
    char* plane_[3] = {nullptr, nullptr, nullptr};
    ppro::int32 rowBytes_[3] = {0, 0, 0};
    ppro::int32 reportedRowBytes_ = 0; // 0: the real ones
    int bytesPerPixel_ = 4;
    bool bottomUp_ = false;
};

// The sequence's audio: channel c carries a sine of SineFrequency(c) Hz at half scale.
struct SyntheticAudio {
    static double SineFrequency(int channel) { return 220.0 * (channel + 2); }
    static constexpr double kAmplitude = 0.5;
    // Fills `frames` samples of every channel, starting at sample `position` of the sequence.
    static void Fill(float* const* channels, int channelCount, std::uint32_t frames,
                     std::int64_t position, double sampleRate);
};

} // namespace tvx::pprohost
