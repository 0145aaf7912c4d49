#pragma once

// How a host frame becomes the encoder's raw input. The values are fixed: they appear in the
// "UNHANDLED" error text and in logs.
enum class PxConvName : int {
    Argb16ToRgba64 = 0,          // 16-bit ARGB (0..32768) -> rgba64le
    Argb16ToRgba64ProRes = 1,    // as 0, colour channels scaled for ProRes
    Argb8AsBgr32 = 2,            // 8-bit ARGB written one byte late: "bgr32" (RGBA bytes)
    Argb8ToRgba64 = 3,           // 8-bit ARGB -> rgba64le
    Argb8ToRgba64ProRes = 4,     // as 3, colour channels scaled for ProRes
    Deep16To8 = 5,               // 16-bit frame, 8-bit encoder input: not handled
    Deep16To8ProRes = 6,         // as 5 for ProRes: not handled
    Bgra8PassThrough = 7,        // "bgra" rows as they are
    Yuyv8PassThrough = 8,        // "yuyv422" rows as they are
    Yuv420PlanarPassThrough = 9, // "yuv420p" planes as they are
    HostBgraUpperAsBgr32 = 10,   // host "Bgra" rows as they are, read as "bgr32"
    Bgra8ToRgba64ProRes = 11,    // exporter BGRA 8-bit -> rgba64le, ProRes scale, bottom-up aware
    Yuyv8ToYuv422Planar10 = 12,  // never chosen
    Argb8ToYuv422Planar10 = 13,  // never chosen
};
