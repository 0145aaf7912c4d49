#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Numbers stored in the settings record and read throughout the system. The fields of
// wxCodecInfo hold them as plain integers (a record may carry any value), so these are unscoped
// enums that compare directly with those fields.

enum CodecKind : int32_t {
    kCodecH264 = 1,
    kCodecH264Rgb = 2,
    kCodecH265 = 3,
    kCodecProRes422Proxy = 4,
    kCodecProRes422LT = 5,
    kCodecProRes422Standard = 6,
    kCodecProRes422HQ = 7,
    kCodecProRes4444 = 8,
    kCodecHap = 9,
    kCodecHapQ = 10,
    kCodecProRes4444Light = 11,
    kCodecProRes4444XQ = 12,
    kCodecProRes422Ultra = 13,
    kCodecH264YouTube = 14,
    kCodecAnimatedGif = 15,
};
inline constexpr int32_t kFirstCodecKind = 1;
inline constexpr int32_t kLastCodecKind = 15;

enum CodecFamily : int32_t {
    kCodecFamilyGif = 0,
    kCodecFamilyX26x = 1,
    kCodecFamilyProRes = 2,
    kCodecFamilyHap = 3,
};

enum HostKind : int32_t {
    kHostNone = 0,
    kHostAfterEffects = 1,
    kHostPremierePro = 2,
    kHostMediaEncoder = 3,
    kHostDesktop = 4,
};

enum RateMode : int32_t {
    kRateQuality = 1,
    kRateBitRate = 2,
    kRateFileSize = 3,
};

// `container`: 4 behaves like 1 (no choice made).
enum ContainerKind : int32_t {
    kContainerNotChosen = 1,
    kContainerMov = 2,
    kContainerMp4 = 3,
    kContainerOther = 4,
};

enum AudioCodecKind : int32_t {
    kAudioCodecAuto = 1,
    kAudioCodecAac = 2,
    kAudioCodecWave = 3,
};

// `chroma` as the user chose it; `chromaCode` is the derived result.
enum ChromaChoice : int32_t {
    kChromaAuto = 1,
    kChroma420 = 2,
    kChroma422 = 3,
    kChroma444 = 4,
};

enum ChromaCode : int32_t {
    kChromaCodeNone = 0,
    kChromaCodeRgb = 1,
    kChromaCode420 = 2,
    kChromaCode422 = 3,
    kChromaCode444 = 4,
};

// Capability bits of a codec table row. Bit 0 is set for every kind and bit 1 for none; neither
// is read.
inline constexpr uint32_t kCapAlways = 1u << 0;
inline constexpr uint32_t kCapAlphaCapable = 1u << 2;
inline constexpr uint32_t kCapNoStreamingChoice = 1u << 3;
inline constexpr uint32_t kCapNoAudioCodecChoice = 1u << 4;
inline constexpr uint32_t kCapNoVrChoice = 1u << 5;
inline constexpr uint32_t kCapInterlaceCapable = 1u << 6;
inline constexpr uint32_t kCapNoVrMetadata = 1u << 7;

// Container mask of a codec table row.
inline constexpr uint32_t kContainerMaskMov = 1u << 2;
inline constexpr uint32_t kContainerMaskMp4 = 1u << 3;

struct CodecTableEntry {
    int32_t kind;
    const char* shortName;
    int32_t family;
    uint32_t containers;
    uint32_t capabilities;
    const char* summaryName;
    const char* longName;
};

// Indexed by CodecKind; row 0 is an empty placeholder so that a kind indexes its own row.
// Read it through FindCodecTableEntry unless the kind is known to be in 1..15.
inline constexpr std::array<CodecTableEntry, 16> CodecTable = {{
    {0, "", 0, 0, 0, "", ""},
    {kCodecH264, "H264", kCodecFamilyX26x, kContainerMaskMov | kContainerMaskMp4,
     kCapAlways | kCapInterlaceCapable, "H264", "H264"},
    {kCodecH264Rgb, "H264 RGB", kCodecFamilyX26x, kContainerMaskMov | kContainerMaskMp4, kCapAlways,
     "H264 RGB", "H264 RGB"},
    {kCodecH265, "H265", kCodecFamilyX26x, kContainerMaskMov | kContainerMaskMp4,
     kCapAlways | kCapInterlaceCapable, "H265", "H265"},
    {kCodecProRes422Proxy, "ProRes 422 Proxy", kCodecFamilyProRes, kContainerMaskMov,
     kCapAlways | kCapInterlaceCapable, "ProRes Proxy", "Apple ProRes 422 (Proxy)"},
    {kCodecProRes422LT, "ProRes 422 LT", kCodecFamilyProRes, kContainerMaskMov,
     kCapAlways | kCapInterlaceCapable, "ProRes LT", "Apple ProRes 422 (LT)"},
    {kCodecProRes422Standard, "ProRes 422 Standard", kCodecFamilyProRes, kContainerMaskMov,
     kCapAlways | kCapInterlaceCapable, "ProRes Standard", "Apple ProRes 422"},
    {kCodecProRes422HQ, "ProRes 422 HQ", kCodecFamilyProRes, kContainerMaskMov,
     kCapAlways | kCapInterlaceCapable, "ProRes HQ", "Apple ProRes 422 (HQ)"},
    {kCodecProRes4444, "ProRes 4444", kCodecFamilyProRes, kContainerMaskMov,
     kCapAlways | kCapAlphaCapable | kCapInterlaceCapable, "ProRes 4444", "Apple ProRes 4444"},
    {kCodecHap, "Hap / Hap Alpha", kCodecFamilyHap, kContainerMaskMov,
     kCapAlways | kCapAlphaCapable | kCapNoAudioCodecChoice, "Hap", "Hap"},
    {kCodecHapQ, "Hap Q / Hap Q Alpha", kCodecFamilyHap, kContainerMaskMov,
     kCapAlways | kCapAlphaCapable | kCapNoAudioCodecChoice, "Hap Q", "Hap Q"},
    {kCodecProRes4444Light, "ProRes 4444 Light", kCodecFamilyProRes, kContainerMaskMov,
     kCapAlways | kCapAlphaCapable | kCapInterlaceCapable, "ProRes 4444 Light",
     "Apple ProRes 4444"},
    {kCodecProRes4444XQ, "ProRes 4444 XQ", kCodecFamilyProRes, kContainerMaskMov,
     kCapAlways | kCapAlphaCapable | kCapInterlaceCapable, "ProRes 4444 XQ",
     "Apple ProRes 4444 XQ"},
    {kCodecProRes422Ultra, "ProRes 422 Ultra", kCodecFamilyProRes, kContainerMaskMov,
     kCapAlways | kCapInterlaceCapable, "ProRes Ultra", "Apple ProRes 422 (HQ)"},
    {kCodecH264YouTube, "H264 YouTube", kCodecFamilyX26x, kContainerMaskMov | kContainerMaskMp4,
     kCapAlways, "H264 YouTube", "H264 YouTube"},
    {kCodecAnimatedGif, "Animated GIF", kCodecFamilyGif, kContainerMaskMov | kContainerMaskMp4,
     kCapAlways | kCapNoStreamingChoice | kCapNoAudioCodecChoice | kCapNoVrChoice |
         kCapNoVrMetadata,
     "GIF", "GIF"},
}};

// By vrMode 1..8 (index 0 unused).
inline constexpr std::array<const char*, 9> VrSuffixNames = {
    "", "", "", "VR360", "VR360-LR", "VR360-TB", "VR180", "VR180-LR", "VR180-TB"};

// By HostKind 0..4.
inline constexpr std::array<const char*, 5> HostNames = {
    "[[None]]", "After Effects", "Premiere Pro", "Media Encoder", "Desktop"};

// By speed 0..8: the x264/x265 preset.
inline constexpr std::array<const char*, 9> PresetNames = {
    "veryslow", "slower", "slow", "medium", "fast", "faster", "veryfast", "superfast", "ultrafast"};

// By tune 1..5 (index 0 unused; 1 is "no tuning").
inline constexpr std::array<const char*, 6> TuneNames = {"",     "",      "animation",
                                                         "film", "grain", "fastdecode"};

// Checked lookups: settings come from stored records and may hold any value.
constexpr const CodecTableEntry* FindCodecTableEntry(int64_t kind) {
    if (kind < kFirstCodecKind || kind > kLastCodecKind) {
        return nullptr;
    }
    return &CodecTable[static_cast<size_t>(kind)];
}

// The name at `index`, or an empty text when the index lies outside the table.
template <size_t N>
constexpr const char* NameAt(const std::array<const char*, N>& table, int64_t index) {
    if (index < 0 || static_cast<uint64_t>(index) >= N) {
        return "";
    }
    return table[static_cast<size_t>(index)];
}
