#include "core/session/ProResHapGifOptions.h"

#include "core/model/CodecTables.h"
#include "core/model/wxCodecInfo.h"
#include "core/session/FrameRateText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tvx {
namespace {

struct ProResRow {
    int codecKind;
    int quantiser;
    const char* quantiserMatrix;
};

constexpr ProResRow kProResRows[] = {
    {kCodecProRes422Proxy, 12, " -quant_mat lt "},
    {kCodecProRes422LT, 5, ""},
    {kCodecProRes422Standard, 4, ""},
    {kCodecProRes422HQ, 4, ""},
    {kCodecProRes422Ultra, 2, ""},
    {kCodecProRes4444, 3, ""},
    {kCodecProRes4444Light, 6, " -quant_mat hq "},
    {kCodecProRes4444XQ, 2, ""},
};

const ProResRow* FindProResRow(int codecKind) {
    for (const auto& row : kProResRows)
        if (row.codecKind == codecKind)
            return &row;
    return nullptr;
}

// An animated GIF's frame delays are whole hundredths of a second, and players (ffmpeg's decoder
// too) play a delay below 2 as 10: no GIF shows more than 50 frames a second.
constexpr double kGifFastestRate = 50.0;
constexpr int kGifShortestDelay = 2;

// A render faster than a GIF can play keeps every nth frame, n the least that brings the rate
// within it: the kept frames stay evenly spaced in time, so the motion stays even, and each
// delay is within a hundredth of its true length.
struct GifThinning {
    int keepEvery = 1;
    wxString filter;      // the graph's first filter; the kept frames keep their times
    wxString muxerOption; // the last frame's delay, so that the delays sum to the true length
};

GifThinning ThinForGif(const wxCodecInfo& info) {
    GifThinning thinning;
    const double rate = info.frameRate;
    if (!(rate > kGifFastestRate) || !std::isfinite(rate))
        return thinning;
    thinning.keepEvery = static_cast<int>(std::ceil(rate / kGifFastestRate));
    // Frames 0, n, 2n ...: each keeps its own time, from which the muxer makes the delays.
    thinning.filter = wxString::Format("framestep=%d", thinning.keepEvery);
    // The last kept frame stands for the frames up to the end of the render: its delay is what is
    // left of the render's length once the delays before it are counted.
    const int64_t frames = info.frameCount;
    if (frames > 0) {
        const int64_t lastKept = (frames - 1) / thinning.keepEvery * thinning.keepEvery;
        const auto hundredths = [rate](int64_t frame) {
            return std::llround(static_cast<double>(frame) * 100.0 / rate);
        };
        const long long lastDelay =
            std::max<long long>(kGifShortestDelay, hundredths(frames) - hundredths(lastKept));
        thinning.muxerOption = wxString::Format(" -final_delay %lld ", lastDelay);
    }
    return thinning;
}

const char* HapTextureEncoder(const wxCodecInfo& info) {
    if (info.codecKind != kCodecHap)
        return "auto";
    switch (info.hapDxtEncoder) {
    case 1:
        return "squish";
    case 2:
        return "ffmpeg";
    case 3:
        return "jmp";
    default:
        return "auto";
    }
}

} // namespace

CodecOptions BuildProResOptions(const wxCodecInfo& info, bool isAfterEffects,
                                const wxString& metadataText) {
    CodecOptions options;
    wxString pixelFormat = "yuv422p10le";
    wxString optionText;
    if (info.exportAlpha) {
        if (!info.alphaCapable) {
            options.logLines.push_back(
                "Discarding the alpha channel, please change to ProRes 4444 if you need it...");
        } else {
            pixelFormat = "yuva444p10le";
            optionText = " -alpha_bits ";
            optionText += info.alphaDepth8 && isAfterEffects ? "8 " : "16 ";
        }
    }
    if (info.isProRes4444 && !info.exportAlpha)
        pixelFormat = "yuv444p10le";

    const ProResRow* row = FindProResRow(info.codecKind);
    optionText += " -color_range mpeg -color_primaries bt709 -color_trc bt709 -colorspace bt709 ";
    optionText += " -adobe_compat 1 ";
    optionText += wxString::Format("-q:v %d ", row ? row->quantiser : 4);
    optionText += row ? row->quantiserMatrix : "";

    options.codecText =
        wxString::Format(" -c:v %s -profile:v %d  %s  -pix_fmt %s %s ", "prores_ks -vendor apl0",
                         info.proresProfile, metadataText, pixelFormat, optionText);
    // ProRes is video range with BT.709 colours. RGB frames arrive full range; the host's 8-bit
    // YUV frames are already video range, and the encoder reads them so (-adobe_compat 1).
    options.extraFilter = "scale=in_range=full:out_range=mpeg:out_color_matrix=bt709";
    options.colourFlag = true;
    return options;
}

CodecOptions BuildHapOptions(const wxCodecInfo& info, const wxString& metadataText) {
    CodecOptions options;
    wxString format = info.codecKind == kCodecHapQ ? "hap_q" : "hap";
    if (info.exportAlpha)
        format += "_alpha";
    const char* compressor = info.hapSnappy ? "snappy" : "none";
    wxString chunks;
    if (info.hapChunks > 1 && info.hapSnappy)
        chunks = wxString::Format("-chunks %lld", static_cast<long long>(info.hapChunks));
    options.codecText = wxString::Format(
        " -c:v hap_tvx -squish_stats 1 -format %s -dxt_encoder %s -compressor %s %s %s ", format,
        HapTextureEncoder(info), compressor, chunks, metadataText);
    return options;
}

CodecOptions BuildGifOptions(const wxCodecInfo& info, bool flip, FramePixelKind inputPixelKind) {
    CodecOptions options;
    options.clearFilters = true;

    const uint64_t downscaleStep = info.gifDownscaleStep;
    const double scale = static_cast<double>(downscaleStep * 5 + 10) / 100.0;
    const int width = std::max(1, static_cast<int>(std::floor(info.width * scale)));
    const int height = std::max(1, static_cast<int>(std::floor(info.height * scale)));

    const long long colourPercent = static_cast<long long>(info.gifColorsStep) * 5 + 10;
    const double colours = std::floor((colourPercent - 10) / 90.0 * 252.0 + 4.0);
    const int colourCount = static_cast<int>(std::clamp(colours, 4.0, 256.0));
    const char* dither = colourPercent >= 80 ? "sierra2_4a" : "bayer:bayer_scale=3";

    const GifThinning thinning = ThinForGif(info);
    wxString prefix = thinning.filter.empty() ? wxString() : thinning.filter + ",";
    if (flip)
        prefix += "vflip,";
    bool formatWritten = false;
    if (inputPixelKind == FramePixelKind::AfterEffectsArgb ||
        inputPixelKind == FramePixelKind::Bgra8) {
        prefix += "format=bgr24";
        formatWritten = true;
    } else if (inputPixelKind == FramePixelKind::Rgba64EncoderInput) {
        prefix += "format=rgb48le";
        formatWritten = true;
    }
    if (formatWritten)
        prefix += ",";

    wxString head;
    wxString firstPad = "0:v";
    wxString secondPad = "0:v";
    if (formatWritten || downscaleStep < 18 || !thinning.filter.empty()) {
        const wxString scaleText =
            downscaleStep < 18 ? wxString::Format("scale=%d:%d:flags=lanczos,", width, height)
                               : wxString();
        head = "[0:v]" + prefix + scaleText + "split=2[vs1][vs2];";
        firstPad = "vs1";
        secondPad = "vs2";
    }
    options.codecText = wxString::Format(
        " -lavfi %s[%s]palettegen=max_colors=%d:stats_mode=single:reserve_transparent=false[pal],"
        "[%s][pal]paletteuse=new=1:dither=%s[out] -map [out] ",
        head, firstPad, colourCount, secondPad, dither);
    if (thinning.keepEvery > 1) {
        options.codecText += thinning.muxerOption;
        options.logLines.push_back(wxString::Format(
            "Animated GIF plays at most 50 frames a second: one frame in %d of this %s fps render "
            "is kept, at the render's own speed.",
            thinning.keepEvery, MakeFrameRateText(info.frameRate).text));
    }
    return options;
}

} // namespace tvx
