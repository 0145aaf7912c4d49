#pragma once

// The settings dialog's constant texts and lists: tab titles, the order of the codec list, the
// codec names, the entries of every choice and the labels of the Encoding page's rows.

#include <array>
#include <cstdint>

namespace tvx {

struct SettingsTab {
    const char* name;
    bool enabled;
};

// Page numbers are the indexes: 0 Encoding, 1 Settings, 2 User Guide, 3 About.
inline constexpr std::array<SettingsTab, 4> SettingsTabs = {{
    {"Encoding", true},
    {"Settings", true},
    {"User Guide", true},
    {"About Tessavox", true},
}};

// The codec choice lists the kinds in this order; 0 ends the list.
inline constexpr std::array<int32_t, 16> CodecDisplayOrder = {1,  14, 2, 3,  4, 5,  6,  7,
                                                              13, 11, 8, 12, 9, 10, 15, 0};

// By CodecKind (index 0 unused): the name after the capability prefix in the codec choice.
inline constexpr std::array<const char*, 16> CodecChoiceNames = {
    "",
    "H.264 (x264)",
    "H.264 RGB (x264)",
    "H.265 (x265)",
    "ProRes 422 Proxy",
    "ProRes 422 LT",
    "ProRes 422 Standard",
    "ProRes 422 HQ",
    "ProRes 4444",
    "Hap / Hap Alpha",
    "Hap Q / Hap Q Alpha",
    "ProRes 4444 Light (Unofficial)",
    "ProRes 4444 XQ",
    "ProRes 422 Ultra (Unofficial)",
    "H.264 Youtube Upload (x264)",
    "Animated GIF (Experimental)",
};

// Entries of the choices; a setting's value is its entry's index plus one.
inline constexpr std::array<const char*, 2> BitDepthChoices = {" 8 bpc", "10 bpc"};
inline constexpr std::array<const char*, 2> RangeChoices = {"TV Range", "Full Range"};
inline constexpr std::array<const char*, 4> ChromaChoices = {"Auto", "YUV 4:2:0", "YUV 4:2:2",
                                                             "YUV 4:4:4"};
inline constexpr std::array<const char*, 3> ProfileChoices = {"Baseline Profile (Old devices)",
                                                              "Main Profile (SDTV, QT Player)",
                                                              "Auto High Profiles (HDTV)"};
inline constexpr std::array<const char*, 5> TuneChoices = {"No Tuning", "Animation", "Film",
                                                           "Grain", "Fast Decode"};
inline constexpr std::array<const char*, 3> DxtEncoderChoices = {
    "Vidvox / Squish Accelerated [Slow - HQ]", "Original from FFmpeg [Normal - SQ]",
    "JMP Preview [Very Fast - Ugly & Blocky]"};
inline constexpr std::array<const char*, 8> VrModeChoices = {
    "None",
    "Auto (PPro / AME CC 2019)",
    "VR360 - Monoscopic",
    "VR360 - Stereoscopic Left-Right",
    "VR360 - Stereoscopic Top-Bottom (YouTube)",
    "VR180 - Monoscopic",
    "VR180 - Stereoscopic Left-Right",
    "VR180 - Stereoscopic Top-Bottom"};

// The Encoding page's rows, in grid order.
inline constexpr std::array<const char*, 21> GridRowLabels = {
    "Video Codec",   "Tradeoff", "Quality",   "BitRate",   "FileSize",    "Speed",    "Alpha Depth",
    "Colors",        "Misc",     "GOP",       "Algorithm", "Compression", "Chunks",   "Audio Codec",
    "Audio Bitrate", "VR Meta",  "Streaming", "Downscale", "Quality",     "Workflow", ""};

} // namespace tvx
