/*
 * Constant tables behind the exporter's popups and buttons. Each popup entry pairs the value
 * stored in its parameter with the UTF-16 label the host displays. The entry types differ by how
 * the parameter stores its value: a plain int, an exact ratio, a double, or a frame duration
 * computed from the host's tick rate. The arrays list the entries in display order, which is not
 * always value order.
 */
#pragma once
// The exporter's value lists, names and tooltips, as the host shows them.

#include "hostapi/premiere/ExporterParams.h"

#include <string_view>

// The entry type of the Format, channel-layout, audio-depth and field-type popups.
struct IntChoice {
    ppro::int32 value;
    std::u16string_view text;
};

// Numerator and denominator are kept as separate integers, so the ratio stays exact. The label
// carries a rounded decimal: 10/11 is 0.90909… and is shown as 0.9091.
struct RatioChoice {
    ppro::int32 num;
    ppro::int32 den;
    std::u16string_view text;
};

struct FloatChoice {
    double value;
    std::u16string_view text;
};

// A frame duration from the host's ticks per second T: (T / divisor) * multiplier.
struct FrameRateChoice {
    // Example: {30000, 1001} gives (T / 30000) × 1001 ticks per frame, which is 29.97 frames per
    // second. {1, 1} gives T itself, one second per frame, and that is the value the "Custom"
    // entry stands for.
    ppro::int64 divisor;
    ppro::int64 multiplier;
    std::u16string_view text;
};

// Pairs a parameter identifier with its display text; the resolution buttons below use it.
struct ParamText {
    const char* identifier;
    std::u16string_view text;
};

// The values of the Format popup.
constexpr ppro::int32 kFormatMp4 = 1;
constexpr ppro::int32 kFormatMov = 2;
// Only these two values are valid for the Format parameter.
constexpr IntChoice kFormatChoices[] = {{kFormatMp4, u"MP4"}, {kFormatMov, u"MOV (Quicktime)"}};

constexpr RatioChoice kPixelAspectChoices[] = {
    {1, 1, u"1.0 - Square pixels"},
    {10, 11, u"0.9091 - D1/DV NTSC"},
    {40, 33, u"1.2121 - D1/DV NTSC Widescreen 16:9"},
    {768, 702, u"1.0940 - D1/DV PAL"},
    {1024, 702, u"1.4587 - D1/DV PAL Widescreen 16:9"},
    {2, 1, u"2.0 - Anamorphic 2:1"},
    {4, 3, u"1.3333 - HD Anamorphic 1080"},
    {3, 2, u"1.5 - DVCPRO HD"},
};

// The rates are doubles because the audio-rate parameter is read back as a float value.
constexpr FloatChoice kSampleRateChoices[] = {
    {8000, u"8000 Hz"},   {16000, u"16000 Hz"}, {32000, u"32000 Hz"},
    {44100, u"44100 Hz"}, {48000, u"48000 Hz"}, {96000, u"96000 Hz"},
};

// The list runs in display order: 3 and 18 come after 17, and the "All" track layouts come last.
constexpr IntChoice kChannelLayoutChoices[] = {
    {1, u"Mono"},
    {2, u"Stereo"},
    {4, u"4.0 Ambisonic (WYXZ)"},
    {17, u"4.0 Ambisonic (WYZX)"},
    {3, u"5.1 Default SMPTE (L R C LFE Ls Rs)"},
    {18, u"5.1 Film (L C R Ls Rs LFE)"},
    {14, u"All : One Multi-Channel Track"},
    {16, u"All : Individuals Mono Tracks"},
    {15, u"All : Individuals Stereo Tracks"},
};

constexpr IntChoice kAudioDepthChoices[] = {{1, u"16 bit"}, {2, u"24 bit"}, {3, u"32 bit (Float)"}};

// "Custom" comes first; it is the one entry whose duration is one full second.
constexpr FrameRateChoice kFrameRateChoices[] = {
    {1, 1, u"Custom"}, {10, 1, u"10"},       {15, 1, u"15"},
    {16, 1, u"16"},    {18, 1, u"18"},       {24000, 1001, u"23.976"},
    {24, 1, u"24"},    {25, 1, u"25 (PAL)"}, {30000, 1001, u"29.97 (NTSC)"},
    {30, 1, u"30"},    {50, 1, u"50"},       {60000, 1001, u"59.94"},
    {60, 1, u"60"},
};

// 0 is progressive; 1 and 2 pick which field comes first.
constexpr IntChoice kFieldTypeChoices[] = {
    {0, u"None (Progressive)"}, {1, u"Upper First"}, {2, u"Lower First"}};

constexpr std::u16string_view kSettingsButtonName = u"Open Tessavox Settings";
constexpr std::u16string_view kSettingsButtonTooltip =
    u"Pops up the Tessavox settings window: configure all codec parameters, change the global "
    u"settings and find more information on the About page.";
constexpr std::u16string_view kFormatTooltip =
    u"Container format, MP4 is for MPEG, MOV for Quicktime compatible files (independent from "
    u"Quicktime Player !)";
constexpr std::u16string_view kRenderAlphaName = u"Export Alpha Channel";

// One button per resolution divisor: 1, 2, 4 and 8.
constexpr ParamText kResolutionButtonNames[] = {
    {ppro::kParamResolutionButton1, u"Set Resolution to Full 1/1"},
    {ppro::kParamResolutionButton2, u"Set Resolution to One Half 1/2"},
    {ppro::kParamResolutionButton4, u"Set Resolution to One Quarter 1/4"},
    {ppro::kParamResolutionButton8, u"Set Resolution to One Eighth 1/8"},
};
