#pragma once
// The test host's sequence in the exporter's pixel formats: the shared test pattern
// (testhosts/common/SyntheticPattern.h) drawn into a host frame buffer.
//
// A frame is drawn once in its pixel format; every further frame redraws only the band, and of
// its rows only the few that differ are computed (the rest are copies), so the host costs next
// to nothing beside the encoder.

#include "hostapi/premiere/ExporterTypes.h"
#include "testhosts/common/SyntheticPattern.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tvx::pprohost {

using testhost::PatternGeometry;
using testhost::Rect;
using testhost::Rgba8;
using testhost::SyntheticAudio;

// One frame buffer in a host pixel format. Rows may be padded past what a row needs.
class SyntheticFrame {
public:
    // `rowPadding` bytes are added to every row (the planes of "Yv17" too); `detail` gives the
    // picture its grain.
    SyntheticFrame(ppro::uint32 pixelFormat, int width, int height, bool alpha, int rowPadding,
                   bool detail = false);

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

    // How the host renders a source with alpha: colours premultiplied on a matte colour, and the
    // alpha inverted, as its own alpha settings ask. Set before the first Draw.
    void RenderAlpha(bool premultiplied, Rgba8 matte, bool invert) {
        premultiplied_ = premultiplied;
        matte_ = matte;
        invert_ = invert;
    }
    // The pixel as the host renders it, for the tests that read an export back.
    static Rgba8 Rendered(Rgba8 c, bool premultiplied, Rgba8 matte, bool invert);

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
    bool premultiplied_ = false;
    Rgba8 matte_{0, 0, 0, 255};
    bool invert_ = false;
};

} // namespace tvx::pprohost
