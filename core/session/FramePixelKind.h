#pragma once

// The pixel layout of a frame as an adapter hands it to the session, and as the session hands it
// to the video encoder. The values are fixed: they are logged and the encoder's raw pixel format
// is chosen from them.
enum class FramePixelKind : int {
    None = 0,
    AfterEffectsArgb = 5,   // After Effects world, ARGB, 8 or 16 bits per channel
    Rgba64EncoderInput = 6, // "bgra"/"bgrx" frames sent as 16-bit RGBA; After Effects after launch
    HostVuya = 7,           // host layout "vuya"
    HostVuyaUpper = 8,      // host layout "Vuya"
    Bgra8 = 9,              // "bgra", "bgrx"
    HostBgraUpper = 10,     // host layout "Bgra"
    Yuyv8 = 11,             // "yuy2", "yuy3"
    Yuv420Planar8 = 12,     // "Yv17", three planes
    Yuv422Planar10 = 13,    // no host layout maps to it
};
