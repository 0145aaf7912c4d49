#include "core/session/RawPixelFormat.h"

namespace tvx {
namespace {

struct RawPixelFormatRow {
    FramePixelKind kind;
    RawPixelFormat format;
};

constexpr RawPixelFormatRow kRawPixelFormats[] = {
    {FramePixelKind::Rgba64EncoderInput, {"rgba64le", true}},
    {FramePixelKind::Bgra8, {"bgra", true}},
    {FramePixelKind::Yuyv8, {"yuyv422", false}},
    {FramePixelKind::Yuv420Planar8, {"yuv420p", false}},
    {FramePixelKind::Yuv422Planar10, {"yuv422p10le", false}},
};

// After Effects 8-bit worlds and every other layout arrive as four bytes per pixel.
constexpr RawPixelFormat kDefaultRawPixelFormat = {"bgr32", true};

} // namespace

RawPixelFormat RawPixelFormatFor(FramePixelKind outputPixelKind) {
    for (const auto& row : kRawPixelFormats)
        if (row.kind == outputPixelKind)
            return row.format;
    return kDefaultRawPixelFormat;
}

} // namespace tvx
