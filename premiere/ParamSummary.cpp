// What the host shows beside a preset: the three summary lines, and the output settings with an
// estimated bit rate.

#include "core/host/ExportSession.h"
#include "core/model/DescribeCodecInfo.h"
#include "core/model/tvxOS.h"
#include "core/model/wxCodecInfo.h"
#include "core/util/TextConversion.h"
#include "core/util/Utf16Buffer.h"
#include "premiere/ExportInfos.h"
#include "premiere/ExporterInstance.h"
#include "premiere/HostApp.h"
#include "premiere/ParamAccess.h"
#include "premiere/Selectors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

using namespace ppro;

namespace {

// Bounds for the custom frame-rate parameter. exSDKQueryOutputSettings clamps the stored value
// into 1..999 before dividing the ticks per second by it, so a 0 or negative entry can never
// become the divisor.
constexpr int32 kMinCustomFps = 1;
constexpr int32 kMaxCustomFps = 999;

// Formats into a 512-byte stack buffer. snprintf cuts a longer result at 511 characters instead of
// writing past the buffer, so each summary line is bounded.
std::string Printf(const char* format, auto... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

std::string Utf8(const wxString& text) {
    return text.utf8_string();
}

// Maps the instance's channel-layout code to the short text of the audio line. It covers the
// values kChannelLayoutChoices offers, plus 5; any other code, 0 included, reads "Unknown channel
// type".
const char* ChannelLayoutText(int32 layout) {
    switch (layout) {
    case 1:
        return "Mono";
    case 2:
        return "Stereo";
    case 3:
        return "5.1";
    case 4:
        return "4.0 WYXZ";
    case 5:
        return "7.1";
    case 14:
        return "1 Mono";
    case 15:
        return "Stereo(s)";
    case 16:
        return "Mono(s)";
    case 17:
        return "4.0 WYZX";
    case 18:
        return "5.1 (Film)";
    default:
        return "Unknown channel type";
    }
}

// Depths 2 and 3 follow kAudioDepthChoices. 1, and any value outside the popup, reads "16 bit".
const char* AudioDepthText(int32 depth) {
    switch (depth) {
    case 2:
        return "24 bit";
    case 3:
        return "32 bit (Float)";
    default:
        return "16 bit";
    }
}

// The text goes through UTF-16 into a host record field of kTextChars units.
void CopyText(const std::string& text, char16_t* field) {
    tvx::CopyToUtf16Buffer(tvx::Utf8ToUtf16(text), field, kTextChars);
}

} // namespace

// Builds the three summary lines from the export infos, which FillExportInfos derives from the
// current parameters, and copies them into the record. Without a param suite it still answers
// kResultNone but leaves all three fields as the host passed them.
PrResult exSDKGetParamSummary(ParamSummaryRec* rec) {
    ExporterInstance& instance = *InstanceOf<ParamSummaryRec>(rec);
    if (instance.suites.param == nullptr) {
        return kResultNone;
    }
    // The infos must be filled before session->info is read, and FreeExportInfos below ends them.
    // The early return above comes before the fill, so that path has nothing to free.
    FillExportInfos(instance, rec->exporterID, true, rec->exportAudio == 1, false);
    const wxCodecInfo& info = *instance.session->info;

    const double aspect = info.pixelAspect;
    // One decimal when the aspect is within 0.001 of a whole number, else two: 1.0 prints "1.0"
    // and 0.9091 prints "0.91".
    const std::string aspectText = std::fabs(aspect - std::round(aspect)) < 0.001
                                       ? Printf("%.1f", aspect)
                                       : Printf("%.2f", aspect);
    const double rate = info.frameRate;
    // A rate within 0.00001 of a whole number prints with no decimals (25 gives "25"). Any other
    // rate gets two decimals (29.97003 gives "29.97").
    const std::string rateText =
        std::fabs(rate - std::round(rate)) < 0.00001 ? Printf("%.0f", rate) : Printf("%.2f", rate);
    // A nonzero field order puts "i" after the height: "1920 x 1080 i @ 29.97 fps (1.0) ". A
    // progressive source leaves two spaces there instead.
    const std::string video =
        Printf("%i x %i %s @ %s fps (%s) ", info.width, info.height,
               info.fieldOrder != 0 ? "i" : "", rateText.c_str(), aspectText.c_str());

    // The "Audio : " label appears only when the host kind is kHostPremierePro. Elsewhere the
    // format's first "%s " still leaves a leading space.
    const char* prefix = GetHostAppKind(instance) == kHostPremierePro ? "Audio : " : "";
    // The sample rate is shown in kHz with one decimal: 48000 gives "48.0 kHz" and 44100 gives
    // "44.1 kHz".
    std::string audio = Printf("%s %s %.1f kHz ", prefix, Utf8(info.audioDescription).c_str(),
                               info.audioSampleRate / 1000.0);
    audio += ChannelLayoutText(instance.channelLayout);
    audio += " ";
    audio += AudioDepthText(instance.audioDepth);

    // The third line starts from the codec's own summary text, then gets markers for alpha export
    // and BT.709, in that order.
    std::string bitrate = Utf8(info.summary);
    if (info.exportAlpha) {
        bitrate += " + Alpha";
    }
    if (info.bt709) {
        bitrate += ", BT709";
    }

    CopyText(video, rec->videoSummary);
    CopyText(audio, rec->audioSummary);
    CopyText(bitrate, rec->bitrateSummary);
    FreeExportInfos(instance);
    return kResultNone;
}

// Answers from the parameters themselves and from the codec record stored in the settings button,
// not from the session's infos. A missing param suite is reported as kResultNoParamSuite.
PrResult exSDKQueryOutputSettings(QueryOutputSettingsRec* rec) {
    ExporterInstance& instance = *InstanceOf<QueryOutputSettingsRec>(rec);
    if (instance.suites.param == nullptr) {
        return kResultNoParamSuite;
    }
    ParamAccess params(instance.suites.param, rec->exporterID);
    const PrTime ticksPerSecond = HostTicksPerSecond(instance);

    rec->outVideoWidth = params.ReadInt(kParamVideoWidth);
    rec->outVideoHeight = params.ReadInt(kParamVideoHeight);
    // The frame duration the export will use: a damaged preset's takes the source's, and
    // "Custom" (one second of ticks in the popup) takes the custom rate's.
    PrTime frameDuration = UsableFrameDuration(instance, params.ReadTicks(kParamVideoFPS));
    // Example: with the custom field at 50, the duration becomes ticksPerSecond / 50 by integer
    // division, so any remainder of ticks is dropped.
    if (IsCustomFrameRate(ticksPerSecond, frameDuration)) {
        const int32 custom =
            std::clamp(params.ReadInt(kParamCustomFPS), kMinCustomFps, kMaxCustomFps);
        frameDuration = ticksPerSecond / custom;
    }
    rec->outVideoFrameRate = frameDuration;
    const ParamRatio aspect = params.ReadRatio(kParamVideoAspect);
    rec->outVideoAspectNum = aspect.numerator;
    rec->outVideoAspectDen = aspect.denominator;
    rec->outVideoFieldType = params.ReadInt(kParamVideoFieldType);
    // The alpha switch is read here but matters only to the bit-rate estimate below.
    const int32 alphaSwitch = params.ReadInt(kParamRenderAlpha);
    const bool withAudio = rec->inExportAudio != 0;
    // The audio fields are written only when audio is exported; otherwise they keep whatever the
    // host put in them. The sample type is always reported as 32-bit float, whatever the depth
    // parameter says.
    if (withAudio) {
        rec->outAudioSampleRate = params.ReadFloat(kParamAudioRatePerSecond);
        rec->outAudioSampleType = kAudioSampleType32BitFloat;
        rec->outAudioChannelType = params.ReadInt(kParamAudioNumChannels);
    }
    // Frames per second of that duration, so that a custom rate is estimated at its own rate;
    // with no usable duration at all there is no estimate rather than a division by 0.
    const double framesPerSecond =
        frameDuration > 0 ? double(ticksPerSecond) / double(frameDuration) : 0.0;

    // At most tvxOS::Size bytes of the button's data are copied. If the checksum over the payload
    // does not match the stored checksum slot, the record is reset to defaults before it is read.
    tvxOS record;
    const std::vector<std::uint8_t> stored = params.ReadArbData(kParamCodecPrefsButton);
    std::memcpy(record.data(), stored.data(), std::min(stored.size(), tvxOS::Size));
    if (ParamsChecksum(record.data() + tvxOS::PayloadOffset, tvxOS::PayloadSize) !=
        record.Get(tvxOS::SlotChecksum)) {
        tvxOS_SetDefaults(record);
    }
    wxCodecInfo info;
    ReadStoredSettings(record, info);
    DescribeCodecInfo(&info);

    // The audio part counts only when audio is exported.
    const double audioKbps = withAudio ? info.audioBitrateKbps : 0.0;
    double estimate = 0.0;
    bool haveEstimate = false;
    // A fixed codec bit rate wins outright. Otherwise the video part scales a per-pixel reference:
    // 1920 × 1080 × 0.0001 × 25 fps × factor 1 gives 5184, plus the audio kbps.
    if (info.fixedBitrateKbps != 0.0) {
        estimate = audioKbps + info.fixedBitrateKbps;
        haveEstimate = true;
    } else if (info.referenceBitratePerPixel != 0.0) {
        // The alpha factor applies only when the alpha switch is 1 and the codec can carry alpha;
        // otherwise the factor is 1.
        const double factor = alphaSwitch == 1 && info.alphaCapable ? info.alphaBitrateFactor : 1.0;
        const double video = double(rec->outVideoWidth) * info.referenceBitratePerPixel *
                             double(rec->outVideoHeight) * framesPerSecond * factor;
        // A zero product (width, height or frame rate 0) gives no estimate, so outBitratePerSecond
        // is not written.
        if (video != 0.0) {
            estimate = audioKbps + video;
            haveEstimate = true;
        }
    }
    // A non-finite estimate (infinity or NaN) also leaves outBitratePerSecond untouched.
    if (haveEstimate && std::isfinite(estimate)) {
        // Truncated, and kept inside the field: a huge custom size must not wrap around.
        estimate = std::clamp(std::trunc(estimate), double(std::numeric_limits<int32>::min()),
                              double(std::numeric_limits<int32>::max()));
        rec->outBitratePerSecond = int32(estimate);
    }
    return kResultNone;
}
