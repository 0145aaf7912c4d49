#include "core/session/X26xOptions.h"

#include "core/model/CodecTables.h"
#include "core/model/wxCodecInfo.h"
#include "core/session/CommandText.h"

#include <algorithm>
#include <cstdint>

namespace tvx {
namespace {

// Speeds beyond the preset table count as the default preset.
uint64_t EffectiveSpeed(uint64_t speed) {
    return speed > 8 ? 5 : speed;
}

// The file-size mode aims under the target, less so at the speeds whose rate control overshoots
// least (single-precision factors, by the raw speed).
float FileSizeSpeedFactor(uint64_t speed) {
    switch (speed) {
    case 5:
    case 6:
        return 0.97333336f;
    case 7:
        return 0.94666666f;
    case 8:
        return 0.94f;
    default:
        return 0.96f;
    }
}

// The encoder takes at most 2147 Mbit/s; a NaN (no frames, no rate) takes the limit too.
float LimitRate(float value) {
    return value <= 2147.0f ? value : 2147.0f;
}

float QualityCrf(const wxCodecInfo& info) {
    if (info.lossless)
        return 0.0f;
    const float q = static_cast<float>(info.quality);
    return static_cast<float>(std::max(0.0, (100.0 - q) / 100.0 * 51.0));
}

// YouTube's recommended rates grow with the picture and, less than linearly, with the frame rate;
// slower presets get a larger share of them.
double YouTubeRateMbps(const wxCodecInfo& info) {
    const double s = static_cast<double>(EffectiveSpeed(info.speed));
    const double u = s / 7.0;
    double factor = ((u + 1.0) * u) * 0.5 * 0.16000000000000003 + 0.175;
    factor = std::clamp(factor, 0.175, 0.335);
    const double f = info.frameRate;
    const double perSecond = f > 40.0 ? f / 2.0 : f;
    double rate =
        factor * (static_cast<double>(info.height) * info.width / 1000.0 / 1000.0 * perSecond);
    if (f > 40.0)
        rate *= 1.5;
    return rate;
}

wxString RatesText(float bitrate, float maxrate, float bufsize) {
    return "-b:v " + FormatFixed(LimitRate(bitrate), 3) + "M -maxrate " +
           FormatFixed(LimitRate(maxrate), 3) + "M -bufsize " + FormatFixed(LimitRate(bufsize), 3) +
           "M";
}

wxString PixelFormatOption(const wxCodecInfo& info) {
    if (info.codecKind == kCodecH264Rgb)
        return wxString();
    wxString option = " -pix_fmt yuv4";
    option += info.fullChroma ? "44" : (info.chroma422 ? "22" : "20");
    option += "p";
    if (info.bitDepth == 2)
        option += "10le";
    return option;
}

wxString ProfileText(const wxCodecInfo& info) {
    wxString text;
    if (info.lossless) {
        text = info.codecKind == kCodecH265 ? "-x265-params lossless=1 " : "-qp 0 ";
    } else if (info.codecKind == kCodecH264) {
        if (info.h264Profile == 2)
            text = "-profile:v main -level 4.2 ";
        else if (info.h264Profile == 1)
            text = "-profile:v baseline -level 3.2 ";
    }
    if (info.codecKind == kCodecH265 && info.hevcTagHvc1)
        text += " -tag:v hvc1 -bsf:v hevc_mp4toannexb ";
    return text;
}

} // namespace

wxString X26xRateControlText(const wxCodecInfo& info) {
    int mode = info.rateMode == 1 ? 1 : (info.rateMode == 2 ? 2 : 3);
    double target = info.bitrateMbps;
    float crf = QualityCrf(info);
    if (info.codecKind == kCodecH264YouTube) {
        if (EffectiveSpeed(info.speed) == 8) {
            mode = 1;
            crf = 19.0f;
        } else {
            mode = 2;
            target = YouTubeRateMbps(info);
        }
    }
    if (mode == 1)
        return "-crf " + FormatFixed(crf, 1) + " ";
    if (mode == 2) {
        const float bitrate = static_cast<float>(target / static_cast<double>(0.97f));
        return RatesText(bitrate, bitrate * 1.333f, bitrate + bitrate);
    }
    const double f = info.frameRate;
    float v = static_cast<float>(f * info.fileSizeGB / 1.005 * 1024.0 * 8.0 /
                                 static_cast<double>(info.frameCount));
    if (info.hasAudio)
        v = v - static_cast<float>(info.audioTotalKbps * 0.0009765625);
    v = std::max(v, 0.001f);
    v = v / FileSizeSpeedFactor(info.speed) * 0.95f;
    return RatesText(v, v * 1.5f, v * 4.0f);
}

CodecOptions BuildX26xOptions(const wxCodecInfo& info, const wxString& encoderLibrary, bool rawRgb,
                              const wxString& metadataText) {
    CodecOptions options;

    wxString tail =
        wxString::Format(" -g %lld ", static_cast<long long>(info.gop == 0 ? 192 : info.gop));
    if (info.codecKind == kCodecH264) {
        tail += " -bf 2 ";
        options.x264Params.push_back("b_pyramid=0");
    }
    if (info.codecKind != kCodecH264Rgb && !info.sdRec601) {
        tail += " -color_primaries bt709 -color_trc bt709 -colorspace bt709 ";
        if (rawRgb) {
            // Without an explicit matrix the RGB frames would be converted with BT.601 and TV
            // range while being tagged BT.709 and, with full range chosen, full range.
            wxString scale = "scale=out_color_matrix=bt709";
            if (info.colorRange == 2)
                scale += ":out_range=full";
            options.filters.push_back(scale);
        }
    }
    if (info.colorRange == 2) {
        tail += " -color_range pc";
        // H.264 at 576 lines or fewer keeps the encoder's default matrix, but its RGB frames
        // must still be converted to the full range they are tagged with.
        if (rawRgb && info.codecKind != kCodecH264Rgb && info.sdRec601)
            options.filters.push_back("scale=out_range=full");
    }
    if (info.codecKind != kCodecH265 && info.tune >= 2 && info.tune <= 5) {
        tail += " -tune ";
        tail += NameAt(TuneNames, info.tune);
        tail += " ";
    }

    const wxString preset = NameAt(PresetNames, static_cast<int64_t>(EffectiveSpeed(info.speed)));
    options.codecText = " -c:v " + encoderLibrary + " " + ProfileText(info) + " -preset " + preset +
                        PixelFormatOption(info) + "  " + metadataText + " " +
                        X26xRateControlText(info) + " " + tail + " ";
    options.colourFlag = !info.sdRec601;
    return options;
}

} // namespace tvx
