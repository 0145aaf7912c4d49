#pragma once
// The test hosts' source: a colour picture whose orientation and frame number can be read back
// from an encoded file, and a distinct sine on every audio channel.
//
// The picture (top-down coordinates): four coloured quadrants, a white square in the top-left
// corner, and across the middle a band holding the frame number twice, as decimal digits and as
// 16 binary cells (bit 0 on the left; a set bit is white, a clear one black). With a source
// alpha, each quadrant has its own opacity, a patch inside the top-right quadrant is fully
// transparent (and black), and the band and the corner square stay opaque. With detail, every
// pixel of the quadrants strays from its quadrant's colour by a fixed grain of its own, as in a
// filmed picture, so that encoders that shrink flat areas make frames of a real picture's size.

#include <cstdint>

namespace tvx::testhost {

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

    PatternGeometry(int width, int height, bool detail = false);
    // The band redrawn every frame (even-aligned, so 4:2:2 and 4:2:0 layouts redraw whole blocks).
    Rect band;
    Rect corner;
    // Inside the top-right quadrant, clear of its centre: transparent black with a source alpha,
    // the quadrant's colour without.
    Rect clearPatch;
    // Centre of the binary cell of bit `bit` (0 .. kFrameBits-1).
    void BitCentre(int bit, int& x, int& y) const;
    // Centre of a quadrant, away from the corner square and the band.
    void QuadrantCentre(int quadrant, int& x, int& y) const;
    Rgba8 PixelAt(int x, int y, std::uint32_t frame, bool alpha) const;
    // Rows of the same class hold the same pixels in every frame: only one of them is computed.
    int RowClass(int y) const;

    int width, height;
    bool detail;

private:
    int cellsLeft_, cellWidth_, cellsTop_, cellHeight_;
    int digitsLeft_, digitsTop_, digitScale_;
};

// The sequence's audio: channel c carries a sine of SineFrequency(c) Hz at half scale.
struct SyntheticAudio {
    static double SineFrequency(int channel) { return 220.0 * (channel + 2); }
    static constexpr double kAmplitude = 0.5;
    // Fills `frames` samples of every channel, starting at sample `position` of the sequence.
    static void Fill(float* const* channels, int channelCount, std::uint32_t frames,
                     std::int64_t position, double sampleRate);
};

} // namespace tvx::testhost
