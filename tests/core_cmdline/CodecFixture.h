#pragma once

// A derived wxCodecInfo for one codec kind with the facts of a plain 1920 x 1080, 25 fps render,
// video only, in a .mov; tests change what they check and derive again.

#include "WxPrint.h"
#include "core/model/DescribeCodecInfo.h"
#include "core/model/wxCodecInfo.h"

namespace tvx::test::command_lines {

inline wxCodecInfo SourceInfo(int codecKind) {
    wxCodecInfo info;
    info.recordReset = false;
    info.container = 2;
    info.codecKind = codecKind;
    info.hasVideo = true;
    info.width = 1920;
    info.height = 1080;
    info.frameRate = 25.0f;
    info.frameRateRational = Rational{25, 1, 25, false};
    info.frameCount = 100;
    info.fieldOrder = 0;
    return info;
}

inline wxCodecInfo Derived(wxCodecInfo info) {
    DescribeCodecInfo(&info);
    return info;
}

template <typename Tweak> wxCodecInfo Derived(int codecKind, Tweak tweak) {
    wxCodecInfo info = SourceInfo(codecKind);
    tweak(info);
    DescribeCodecInfo(&info);
    return info;
}

inline wxCodecInfo Derived(int codecKind) {
    return Derived(codecKind, [](wxCodecInfo&) {});
}

} // namespace tvx::test::command_lines
