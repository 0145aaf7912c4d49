#include "core/session/RawPixelFormat.h"

namespace tvx {
namespace {

struct RawPixelFormatRow {
    int kind;
    RawPixelFormat format;
};

constexpr RawPixelFormatRow kRawPixelFormats[] = {
    {6, {"rgba64le", true}},  {9, {"bgra", true}},          {11, {"yuyv422", false}},
    {12, {"yuv420p", false}}, {13, {"yuv422p10le", false}},
};

// After Effects 8-bit worlds and every other layout arrive as four bytes per pixel.
constexpr RawPixelFormat kDefaultRawPixelFormat = {"bgr32", true};

} // namespace

RawPixelFormat RawPixelFormatFor(int outputPixelKind) {
    for (const auto& row : kRawPixelFormats)
        if (row.kind == outputPixelKind)
            return row.format;
    return kDefaultRawPixelFormat;
}

} // namespace tvx
