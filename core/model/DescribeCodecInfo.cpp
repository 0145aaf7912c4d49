/*
 * Fills the derived fields of a codec settings record in a fixed pipeline: capability flags from
 * the codec table row, cleared derived values, family, colour flags, container and audio codec, a
 * family-specific summary fragment with its reference rate, chroma results, the summary and
 * description texts, and last the bit rates. Each step reads what earlier steps wrote, so the
 * order in DescribeCodecInfo matters. The ProRes and Hap tables here supply profiles, reference
 * rates and alpha factors.
 */
#include "core/model/DescribeCodecInfo.h"

#include "core/model/wxCodecInfo.h"
#include "core/util/CopyToCharBuffer.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string>

namespace {

constexpr const char* kProductName = "Tessavox";
// Appended after the audio line in the description; the leading newline puts it on its own line.
constexpr const char* kVersionLine = "\nTessavox v1.12.2";

// Reference rates are Mbps at 1920 x 1080 and 29.97 frames per second.
constexpr double kReferencePixelsPerSecond = 62145792.0;
// x264/x265 read their bit rate in units of 1024 bits.
constexpr double kKbpsToEncoderUnits = 0.9765625;

// One row per ProRes kind: the number copied to proresProfile, the reference rate in Mbps, the
// value copied to alphaBitrateFactor, and whether the kind is a 4444 variant (4:4:4 chroma and
// alpha depth in the summary).
struct ProResRow {
    int32_t kind;
    int32_t profile;
    double referenceMbps;
    double alphaFactor;
    bool is4444;
};

// 422 HQ and 422 Ultra share profile 3 and differ only in reference rate; FindProResRow scans in
// order, so a kind listed twice would only ever match its first row.
constexpr std::array<ProResRow, 8> kProResRows = {{
    {kCodecProRes422Proxy, 0, 60, 1.0, false},
    {kCodecProRes422LT, 1, 107, 1.0, false},
    {kCodecProRes422Standard, 2, 158, 1.0, false},
    {kCodecProRes422HQ, 3, 214, 1.0, false},
    {kCodecProRes422Ultra, 3, 285, 1.0, false},
    {kCodecProRes4444, 4, 340, 1.8, true},
    {kCodecProRes4444Light, 4, 205, 2.0, true},
    {kCodecProRes4444XQ, 5, 460, 1.6, true},
}};

// Null for any kind not in the table, which is how ClassifyFamily tells ProRes kinds from the
// rest.
constexpr const ProResRow* FindProResRow(int32_t kind) {
    for (const ProResRow& row : kProResRows) {
        if (row.kind == kind) {
            return &row;
        }
    }
    return nullptr;
}

// The Hap DXT encoders: the text they add and how much they shrink the reference rate.
struct HapEncoderRow {
    const char* text;
    double factor;
};
// Indexed by hapDxtEncoder minus one, so encoder values 1..3 pick a row; any other value adds no
// text and keeps factor 1.0.
constexpr std::array<HapEncoderRow, 3> kHapEncoders = {{
    {" Squish", 1.0},
    {"", 0.94},
    {" Preview", 0.88},
}};

constexpr double kHapReferenceMbps = 246;
constexpr double kHapQReferenceMbps = 492;
constexpr double kHapSnappyFactor = 0.76;

// Fixed decimals without the C locale's say: a host may have switched the decimal separator.
std::string FixedDecimals(double value, int decimals) {
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    // to_chars fails only when the fixed text does not fit the 64 characters, as with very large
    // values; the summary then shows a question mark.
    if (result.ec != std::errc()) {
        return "?";
    }
    return std::string(text, result.ptr);
}

std::string RateText(int32_t rateMode, double bitrateMbps, double fileSizeGB) {
    double value = 0;
    int decimals = 0;
    const char* unit = "";
    if (rateMode == kRateBitRate) {
        value = bitrateMbps;
        unit = "Mbps";
        decimals = value < 0.1 ? 3 : value < 1 ? 2 : value < 10 ? 1 : 0;
    } else if (fileSizeGB < 10) {
        value = fileSizeGB * 1000;
        unit = "MB";
        decimals = fileSizeGB < 0.1 ? 1 : 0;
    } else {
        value = fileSizeGB;
        unit = "GB";
        decimals = fileSizeGB < 100 ? 1 : 0;
    }
    return " " + FixedDecimals(value, decimals) + " " + unit;
}

// What a family's describer gives back: the text it adds to the summary and the family's
// reference rate in Mbps (0 where the family has none).
struct FamilyDescription {
    std::string text;
    double referenceMbps = 0;
};

// Summary text of x264/x265 kinds; sets chroma, lossless and re-import flags on the way.
FamilyDescription DescribeX26x(wxCodecInfo& info) {
    std::string text;
    // YouTube's kind fixes its tuning and profile.
    if (info.codecKind == kCodecH264YouTube) {
        info.tune = 1;
        info.h264Profile = 3;
    }
    const bool rgb = info.codecKind == kCodecH264Rgb;
    // RGB kinds start from the RGB code; every other kind starts from none, so the quality branch
    // or the fallback below decides.
    info.chromaCode = rgb ? kChromaCodeRgb : kChromaCodeNone;
    // SetColourFlags has already set reimportSafe to true, so the describers can only clear it.
    if (rgb || info.codecKind == kCodecH264YouTube || info.width > 8000 || info.height > 8000) {
        info.reimportSafe = false;
    }
    // The YouTube kind adds neither quality nor rate text; SetBitRates likewise gives it no fixed
    // bit rate.
    if (info.codecKind != kCodecH264YouTube) {
        if (info.rateMode == kRateQuality) {
            // Quality 100 and 99 both mean lossless and differ only in the automatic chroma, 4:4:4
            // against 4:2:2; RGB kinds never take this path. Example: quality 80 with chroma 4:2:2
            // adds " Q=80" and leaves the code unset, so the fallback below gives 4:2:2.
            if (!rgb && info.quality == 100) {
                info.lossless = true;
                if (info.chroma == kChromaAuto) {
                    info.chromaCode = kChromaCode444;
                }
                text += " Lossless";
            } else if (!rgb && info.quality == 99) {
                info.lossless = true;
                if (info.chroma == kChromaAuto) {
                    info.chromaCode = kChromaCode422;
                }
                text += " Lossless";
            } else {
                text += " Q=" + std::to_string(info.quality);
                if (info.chroma == kChromaAuto) {
                    info.chromaCode = kChromaCode420;
                }
            }
        } else if (info.rateMode == kRateBitRate || info.rateMode == kRateFileSize) {
            text += RateText(info.rateMode, info.bitrateMbps, info.fileSizeGB);
        }
    }

    // Fallback for the rate modes, the YouTube kind and any explicit chroma choice: 4:2:2 and
    // 4:4:4 as chosen, anything else 4:2:0.
    if (info.chromaCode == kChromaCodeNone) {
        info.chromaCode = info.chroma == kChroma422   ? kChromaCode422
                          : info.chroma == kChroma444 ? kChromaCode444
                                                      : kChromaCode420;
    }
    text += " S=" + std::to_string(info.speed);
    // Only bitDepth 2 and colorRange 2 show in the text, and each also clears reimportSafe.
    if (info.bitDepth == 2) {
        text += " 10bpc";
        info.reimportSafe = false;
    }
    if (info.colorRange == 2) {
        text += " Full";
        info.reimportSafe = false;
    }
    if (info.chromaCode == kChromaCode422) {
        text += " 4:2:2";
    } else if (info.chromaCode == kChromaCode444) {
        text += " 4:4:4";
    } else if (info.chromaCode == kChromaCodeRgb) {
        text += " RGB";
    }
    // Profile names appear only for plain H264 that is not lossless; profile 3 or any other value
    // adds nothing.
    if (info.codecKind == kCodecH264 && !info.lossless) {
        if (info.h264Profile == 1) {
            text += ", Baseline";
        } else if (info.h264Profile == 2) {
            text += ", Main";
        }
    }
    // Reference rate 0 leaves referenceBitratePerPixel at the 0 that ClearDerivedValues set.
    return {text, 0};
}

// Profile, reference rate and alpha factor from the kind's row; 4444 kinds say their alpha depth.
FamilyDescription DescribeProRes(wxCodecInfo& info) {
    // A kind without a row gives empty text and rate 0, but ClassifyFamily puts such a kind
    // outside the ProRes family, so it never reaches this function.
    const ProResRow* row = FindProResRow(info.codecKind);
    if (row == nullptr) {
        return {};
    }
    info.proresProfile = row->profile;
    info.alphaBitrateFactor = row->alphaFactor;
    if (row->is4444) {
        info.chromaCode = kChromaCode444;
        // 4444 kinds always report 4:4:4 chroma and add " A8" or " A16" by alphaDepth8; 422 kinds
        // report 4:2:2 and add no text.
        return {info.alphaDepth8 ? " A8" : " A16", row->referenceMbps};
    }
    info.chromaCode = kChromaCode422;
    return {"", row->referenceMbps};
}

// Summary text of Hap kinds and their reference rate.
FamilyDescription DescribeHap(wxCodecInfo& info) {
    std::string text;
    // Every Hap kind is tagged RGB; Hap Q takes the doubled reference rate and the lower alpha
    // factor.
    info.chromaCode = kChromaCodeRgb;
    double referenceMbps = kHapReferenceMbps;
    double encoderFactor = 1.0;
    if (info.codecKind == kCodecHap) {
        info.alphaBitrateFactor = 2.0;
        if (info.hapDxtEncoder >= 1 && info.hapDxtEncoder <= 3) {
            const HapEncoderRow& row = kHapEncoders[static_cast<size_t>(info.hapDxtEncoder - 1)];
            text += row.text;
            encoderFactor = row.factor;
        }
    } else {
        info.alphaBitrateFactor = 1.5;
        referenceMbps = kHapQReferenceMbps;
    }
    // The encoder factor scales the rate only together with Snappy. Example: Hap with encoder 2
    // and Snappy gives 246 x 0.76 x 0.94, about 175.7 Mbps; without Snappy the rate stays 246.
    if (info.hapSnappy) {
        referenceMbps = referenceMbps * kHapSnappyFactor * encoderFactor;
        // A chunk count of 1 or less adds no text.
        if (info.hapChunks > 1) {
            text += " " + std::to_string(info.hapChunks) + "C";
        }
    } else {
        text += " No Snappy";
    }
    return {text, referenceMbps};
}

FamilyDescription DescribeGif(const wxCodecInfo& info) {
    // Steps map to percentages in fives from 10: downscale step 2 and colour step 18 read " D20%
    // Q100%".
    const uint64_t downscale = info.gifDownscaleStep * 5 + 10;
    const uint64_t colours = info.gifColorsStep * 5 + 10;
    return {" D" + std::to_string(downscale) + "% Q" + std::to_string(colours) + "%", 0};
}

// Dispatches on the family that ClassifyFamily set; anything not x26x, ProRes or Hap is described
// as GIF, matching that function's own fallback.
FamilyDescription DescribeFamily(wxCodecInfo& info) {
    switch (info.codecFamily) {
    case kCodecFamilyX26x:
        return DescribeX26x(info);
    case kCodecFamilyProRes:
        return DescribeProRes(info);
    case kCodecFamilyHap:
        return DescribeHap(info);
    default:
        return DescribeGif(info);
    }
}

// kChromaCodeNone and any unknown code give an empty name.
const char* ChromaNameOf(int32_t chromaCode) {
    switch (chromaCode) {
    case kChromaCodeRgb:
        return "RGB";
    case kChromaCode420:
        return "YUV420";
    case kChromaCode422:
        return "YUV422";
    case kChromaCode444:
        return "YUV444";
    default:
        return "";
    }
}

// The codec table row's capability flags; null, with every flag cleared, for an unknown kind.
const CodecTableEntry* ReadCapabilities(wxCodecInfo& in) {
    // Flags are reset before the lookup so an unknown kind leaves them cleared rather than stale;
    // interlaceCapable alone resets to true.
    in.nameSuffix.clear();
    in.alphaCapable = false;
    in.noAudioCodecChoice = false;
    in.noVrChoice = false;
    in.noStreamingChoice = false;
    in.noVrMetadata = false;
    in.interlaceCapable = true;
    const CodecTableEntry* entry = FindCodecTableEntry(in.codecKind);
    // DescribeCodecInfo stops here for an unknown kind, so derived values from an earlier call
    // stay untouched.
    if (entry == nullptr) {
        return nullptr;
    }
    in.alphaCapable = (entry->capabilities & kCapAlphaCapable) != 0;
    in.noStreamingChoice = (entry->capabilities & kCapNoStreamingChoice) != 0;
    in.noAudioCodecChoice = (entry->capabilities & kCapNoAudioCodecChoice) != 0;
    in.noVrChoice = (entry->capabilities & kCapNoVrChoice) != 0;
    in.interlaceCapable = (entry->capabilities & kCapInterlaceCapable) != 0;
    in.noVrMetadata = (entry->capabilities & kCapNoVrMetadata) != 0;
    return entry;
}

// Zeroes the text buffers and resets the values that later steps set only in some cases:
// proresProfile stays -1 and the bit rates stay 0 wherever no step writes them.
void ClearDerivedValues(wxCodecInfo& in) {
    std::memset(in.productNameText, 0, sizeof in.productNameText);
    std::memset(in.descriptionText, 0, sizeof in.descriptionText);
    std::memset(in.summaryText, 0, sizeof in.summaryText);
    in.proresProfile = -1;
    in.fixedBitrateKbps = 0;
    in.referenceBitratePerPixel = 0;
    in.audioBitrateKbps = 0;
    in.alphaBitrateFactor = 1.0;
    in.lossless = false;
    in.chromaCode = kChromaCodeNone;
}

// The GIF kind, and any kind not named here, falls into the GIF family.
void ClassifyFamily(wxCodecInfo& in) {
    const int32_t kind = in.codecKind;
    const ProResRow* prores = FindProResRow(kind);
    in.isProRes = prores != nullptr;
    in.isProRes422 = prores != nullptr && !prores->is4444;
    in.isProRes4444 = prores != nullptr && prores->is4444;
    in.isH264 = kind == kCodecH264 || kind == kCodecH264Rgb || kind == kCodecH264YouTube;
    in.isX26x = in.isH264 || kind == kCodecH265;
    const bool isHap = kind == kCodecHap || kind == kCodecHapQ;
    in.codecFamily = in.isProRes ? kCodecFamilyProRes
                     : in.isX26x ? kCodecFamilyX26x
                     : isHap     ? kCodecFamilyHap
                                 : kCodecFamilyGif;
}

// What the Adobe hosts expect to read back without a shift.
void SetColourFlags(wxCodecInfo& in) {
    // Must run before DescribeFamily, whose describers only clear reimportSafe. Plain H264 at 576
    // lines or fewer gets Rec. 601 instead of BT.709; Hap and H264 RGB get neither.
    in.reimportSafe = true;
    in.sdRec601 = false;
    in.bt709 = in.codecFamily != kCodecFamilyHap && in.codecKind != kCodecH264Rgb;
    if (in.codecKind == kCodecH264 && in.height <= 576) {
        in.sdRec601 = true;
        in.bt709 = false;
    }
}

// MP4 carries AAC only. ProRes, Hap, GIF and YouTube in MOV carry PCM, as does any MOV whose
// user chose WAVE; x264/x265 without a chosen container go to MP4.
void ChooseContainerAndAudioCodec(wxCodecInfo& in) {
    const int32_t kind = in.codecKind;
    const bool isGif = kind == kCodecAnimatedGif;
    // MP4 forces AAC and removes the audio choice, even where the table row allowed one.
    if (in.container == kContainerMp4) {
        in.noAudioCodecChoice = true;
        in.audioCodec = kAudioCodecAac;
    }
    in.audioAsPcm = in.isProRes || in.codecFamily == kCodecFamilyHap || isGif ||
                    (kind == kCodecH264YouTube && in.container == kContainerMov);
    const char* extension = "mov";
    if (in.container == kContainerMp4) {
        in.audioAsPcm = false;
        extension = "mp4";
    } else if (in.container == kContainerMov && in.audioCodec == kAudioCodecWave) {
        in.audioAsPcm = true;
    } else if (in.container != kContainerMov && in.isX26x) {
        extension = "mp4";
    }
    in.containerExtension = extension;
    // GIF keeps containerExtension but writes a gif file with audio turned off.
    if (isGif) {
        in.outputExtension = "gif";
        in.audioExported = false;
    } else {
        in.outputExtension = in.containerExtension;
    }
}

// Must follow DescribeFamily, which fixes chromaCode. For x26x kinds, needsRgbInput holds when
// chroma is above 4:2:0 or bitDepth or colorRange differs from 1; profileLocked keys on bitDepth 2
// and the RGB kind instead.
void DeriveChroma(wxCodecInfo& in) {
    in.fullChroma = in.chromaCode == kChromaCodeRgb || in.chromaCode == kChromaCode444 ||
                    in.codecKind == kCodecAnimatedGif;
    in.chroma422 = in.chromaCode == kChromaCode422;
    in.chromaName = ChromaNameOf(in.chromaCode);
    in.needsRgbInput =
        in.isX26x && (in.fullChroma || in.chroma422 || in.bitDepth != 1 || in.colorRange != 1);
    in.profileLocked = in.isX26x && (in.fullChroma || in.chroma422 ||
                                     in.codecKind == kCodecH264Rgb || in.bitDepth == 2);
}

// Streaming and VR suffixes are added only when the table row allows them, and vrMode 1 or 2 adds
// nothing. Example: H265 text " Q=23 S=3" with streaming and vrMode 6 gives "H265 Q=23 S=3,
// Streaming VR180".
void WriteSummary(wxCodecInfo& in, const CodecTableEntry& entry, std::string familyText) {
    if (in.streaming && !in.noStreamingChoice) {
        familyText += ", Streaming";
    }
    std::string summary = std::string(entry.summaryName) + familyText;
    if (in.vrMode >= 1 && in.vrMode <= 8 && !in.noVrChoice && !in.noVrMetadata) {
        const char* suffix = NameAt(VrSuffixNames, in.vrMode);
        if (*suffix != '\0') {
            summary += std::string(" ") + suffix;
        }
    }
    in.summary = wxString::FromUTF8(summary);
    in.codecLongName = wxString::FromUTF8(entry.longName);
    CopyToCharBuffer(in.summary, in.summaryText, sizeof in.summaryText);
}

// An explicit audioKbps wins; otherwise other families get 256 and x26x kinds get more the slower
// the speed: speeds 0-1 give 384, 2-4 give 320, 5 gives 256, and 6, 7, 8 give 232, 216, 192.
uint64_t AacRateFor(const wxCodecInfo& info) {
    if (info.audioKbps != 0) {
        return info.audioKbps;
    }
    if (info.codecFamily != kCodecFamilyX26x) {
        return 256;
    }
    switch (info.speed) {
    case 8:
        return 192;
    case 7:
        return 216;
    case 6:
        return 232;
    case 2:
    case 3:
    case 4:
        return 320;
    case 0:
    case 1:
        return 384;
    default:
        return 256;
    }
}

void DescribeAudio(wxCodecInfo& in) {
    if (in.audioAsPcm) {
        // PCM is counted at a fixed 1300 kbps.
        in.audioBitrateKbps = 1300;
        in.audioDescription = "WAV PCM";
    } else {
        const uint64_t rate = AacRateFor(in);
        in.audioBitrateKbps = static_cast<double>(rate);
        in.audioDescription = wxString::FromUTF8("AAC " + std::to_string(rate) + "k");
    }
}

void WriteDescription(wxCodecInfo& in) {
    // Needs WriteSummary and DescribeAudio to have run; the result is summary, audio description
    // and version line on three lines.
    const wxString description = in.summary + "\n" + in.audioDescription + kVersionLine;
    CopyToCharBuffer(description, in.descriptionText, sizeof in.descriptionText);
    CopyToCharBuffer(wxString::FromUTF8(kProductName), in.productNameText,
                     sizeof in.productNameText);
}

void SetBitRates(wxCodecInfo& in, double referenceMbps) {
    if (referenceMbps != 0) {
        // Example: ProRes 422 Standard at 158 Mbps gives 158 x 1024 / 62145792, about 0.0026.
        in.referenceBitratePerPixel = referenceMbps * 1024 / kReferencePixelsPerSecond;
    }
    // Only x264/x265 in bit-rate mode, YouTube excepted, get a fixed rate: 10 Mbps becomes 10000 x
    // 0.9765625 = 9765.625.
    if (in.rateMode == kRateBitRate && in.codecFamily == kCodecFamilyX26x &&
        in.codecKind != kCodecH264YouTube) {
        in.fixedBitrateKbps = in.bitrateMbps * 1000 * kKbpsToEncoderUnits;
    }
}

} // namespace

// Null and unknown kinds return early. Otherwise ClearDerivedValues runs only after the kind is
// known to be valid, and ReadCapabilities runs before ChooseContainerAndAudioCodec, which may
// override noAudioCodecChoice.
void DescribeCodecInfo(wxCodecInfo* info) {
    if (info == nullptr) {
        return;
    }
    wxCodecInfo& in = *info;
    const CodecTableEntry* entry = ReadCapabilities(in);
    if (entry == nullptr) {
        return;
    }
    ClearDerivedValues(in);
    ClassifyFamily(in);
    SetColourFlags(in);
    ChooseContainerAndAudioCodec(in);
    const FamilyDescription family = DescribeFamily(in);
    DeriveChroma(in);
    WriteSummary(in, *entry, family.text);
    DescribeAudio(in);
    WriteDescription(in);
    SetBitRates(in, family.referenceMbps);
}
