// Per-export settings: the ExportSession of an instance, filled from the host's parameters.

#include "premiere/ExportInfos.h"

#include "core/host/ExportSession.h"
#include "core/model/CodecTables.h"
#include "core/model/DescribeCodecInfo.h"
#include "core/model/tvxOS.h"
#include "core/session/CompressionSession.h"
#include "core/util/Rational.h"
#include "premiere/ExporterInstance.h"
#include "premiere/HostApp.h"
#include "premiere/ParamAccess.h"
#include "premiere/ParamTables.h"
#include "premiere/SourceInfo.h"

#include <algorithm>
#include <cstring>

using namespace ppro;

namespace {

// The custom rate is clamped to 1..999, so the division by it below never divides by zero.
constexpr int32 kMinCustomFps = 1;
constexpr int32 kMaxCustomFps = 999;
// The share of progress given to audio: 0.9 under the media encoder host, 0.03 under any other;
// the export loop passes it as the progress already used, and only under Premiere Pro when audio
// was exported.
constexpr float kMediaEncoderAudioShare = 0.9f;
constexpr float kOtherHostAudioShare = 0.03f;

// The session and its host are made only when missing, so later fills keep the same host and the
// compression session it holds; the version text has six decimals.
void EnsureSessionHost(ExporterInstance& instance) {
    if (!instance.session) {
        instance.session = std::make_unique<ExportSession>();
    }
    if (!instance.session->host) {
        auto host = std::make_unique<tvxHost>(GetHostAppKind(instance), true);
        host->hostVersionText =
            wxString::Format("%.6f", GetHostAppVersion(instance.suites.appInfo));
        host->SetThemeColour(tvxHost::kAccentColour, 24, 131, 215);
        host->SetThemeColour(tvxHost::kAccentHoveredColour, 0, 85, 152);
        instance.session->host = std::move(host);
    }
}

// The audio facts of the settings from the channel layout and depth parameters.
void FillAudio(ExporterInstance& instance, ParamAccess& params, wxCodecInfo& info) {
    const double rate = params.ReadFloat(kParamAudioRatePerSecond);
    PrTime ticksPerSample = 0;
    // When the time suite is missing or refuses the rate, ticksPerSample is 0.
    if (instance.suites.time != nullptr &&
        instance.suites.time->GetTicksPerAudioSample(static_cast<float>(rate), &ticksPerSample) !=
            kResultNone) {
        ticksPerSample = 0;
    }
    instance.ticksPerSample = ticksPerSample;
    instance.channelLayout = params.ReadInt(kParamAudioNumChannels);
    instance.audioDepth = params.ReadInt(kParamAudioDepth);

    const int32 layout = instance.channelLayout;
    info.audioChannels = -1;
    info.audioMultiTrack = false;
    // Layouts 1, 2 and 3 give 1, 2 and 6 channels. Any other layout takes the source's channel
    // count, except 4 and 17 (4 channels, with the ambisonic flag only for 4), 5 (8) and 18 (6);
    // layouts 14 to 16 mark multi-track, 15 as stereo tracks and 16 as mono tracks.
    switch (layout) {
    case 1:
        info.audioChannels = 1;
        break;
    case 2:
        info.audioChannels = 2;
        break;
    case 3:
        info.audioChannels = 6;
        break;
    default:
        info.audioMultiTrack = layout == 14 || layout == 15 || layout == 16;
        info.audioStereoTracks = layout == 15;
        info.audioMonoTracks = layout == 16;
        info.audioChannels = SourceInt(instance, kExportInfoSourceChannelCount);
        if (layout == 4 || layout == 17) {
            info.audioChannels = 4;
            info.ambisonicLayout = layout == 4 ? 1 : 0;
        } else if (layout == 5) {
            info.audioChannels = 8;
        } else if (layout == 18) {
            info.audioChannels = 6;
        }
        break;
    }
    // Depth 1 gives 2 bytes in format 2, depth 2 gives 3 bytes in format 2, depth 3 gives 4 bytes
    // in format 3; any other depth leaves both as they were.
    switch (instance.audioDepth) {
    case 1:
        info.audioBytesPerSample = 2;
        info.audioSampleFormat = 2;
        break;
    case 2:
        info.audioBytesPerSample = 3;
        info.audioSampleFormat = 2;
        break;
    case 3:
        info.audioBytesPerSample = 4;
        info.audioSampleFormat = 3;
        break;
    default:
        break;
    }
    // The rate is truncated: 44100.0 gives 44100, 47999.9 gives 47999.
    info.audioSampleRate = static_cast<int32_t>(rate);
    // A layout that yields no channel (an unknown layout, a source without channels) has no
    // audio to export: say so rather than let a render write zero-channel sound.
    if (info.audioChannels <= 0) {
        info.audioChannels = 0;
        info.exportAudio = false;
        info.hasAudio = false;
    }
}

} // namespace

// 0 when there is no time suite, the call fails or the host answers a negative count.
PrTime HostTicksPerSecond(const ExporterInstance& instance) {
    PrTime ticks = 0;
    if (instance.suites.time == nullptr ||
        instance.suites.time->GetTicksPerSecond(&ticks) != kResultNone || ticks < 0) {
        return 0;
    }
    return ticks;
}

PrTime UsableFrameDuration(const ExporterInstance& instance, PrTime paramValue) {
    if (paramValue > 0) {
        return paramValue;
    }
    const PrTime source = SourceTicks(instance, kExportInfoVideoFrameRate);
    return source > 0 ? source : 0;
}

// Integer division is 1 for any duration above half a second up to one second: with 1000 ticks per
// second, 600 is custom and 500 (quotient 2) is not; a duration above one second gives 0 and is
// not custom.
bool IsCustomFrameRate(PrTime ticksPerSecond, PrTime frameDuration) {
    return frameDuration > 0 && ticksPerSecond / frameDuration == 1;
}

// A zeroed record goes through the codec info and validation, so the stored defaults are those
// validation gives. The host kind is stored sign-extended, so -1 becomes all ones.
tvxOS MakeDefaultButtonRecord(int hostKind) {
    tvxOS zero;
    wxCodecInfo info;
    tvxOS_ToCodecInfo(zero, info);
    info.ValidateSettings(true);
    tvxOS record;
    tvxOS_FromCodecInfo(record, info);
    record.Set(tvxOS::SlotContainer, 2);
    record.Set(tvxOS::SlotHostKind, static_cast<uint64_t>(static_cast<int64_t>(hostKind)));
    StampParamsRecord(record);
    return record;
}

// The container is kept aside before validation and put back afterwards when it lies in 1..4, so
// validation cannot replace the format popup's choice; outside that range validation's value
// stays.
void ReadStoredSettings(const tvxOS& record, wxCodecInfo& info) {
    tvxOS_ToCodecInfo(record, info);
    const int32_t container = info.container;
    info.ValidateSettings(false);
    if (container >= 1 && container <= 4) {
        info.container = container;
    }
}

PrResult FillExportInfos(ExporterInstance& instance, uint32 exporterID, bool video, bool audio,
                         bool writeBack) {
    ParamAccess params(instance.suites.param, exporterID);
    PrResult result = kResultNone;

    // Zero-filled first: a host holding fewer bytes leaves the rest 0, never uninitialised, and
    // a host holding more never writes past the record.
    tvxOS local;
    const std::vector<std::uint8_t> stored = params.ReadArbData(kParamCodecPrefsButton);
    if (!stored.empty()) {
        // Only the smaller of the stored size and the record size is copied.
        std::memcpy(local.data(), stored.data(), std::min(stored.size(), tvxOS::Size));
    }

    EnsureSessionHost(instance);
    ExportSession& session = *instance.session;
    instance.audioProgressShare =
        session.host->kind == kHostMediaEncoder ? kMediaEncoderAudioShare : kOtherHostAudioShare;

    // Each fill replaces the previous codec info; the video and audio flags come from the caller.
    session.info = std::make_unique<wxCodecInfo>();
    wxCodecInfo& info = *session.info;
    info.hasVideo = video;
    info.exportAudio = audio;
    info.hasAudio = audio;

    // The defaults go into the instance's copy only when its checksum does not match its payload;
    // local and stored stay as the host gave them, for the write-back below.
    instance.recordCopy = std::make_unique<tvxOS>(local);
    tvxOS& copy = *instance.recordCopy;
    if (ParamsChecksum(copy.data() + tvxOS::PayloadOffset, tvxOS::PayloadSize) !=
        copy.Get(tvxOS::SlotChecksum)) {
        tvxOS_SetDefaults(copy);
    }
    session.frameBuffer = nullptr;

    // The format popup overrides the record's container: kFormatMov gives MOV, any other value
    // MP4.
    copy.Set(tvxOS::SlotContainer,
             params.ReadInt(kParamVideoCodec) == kFormatMov ? kContainerMov : kContainerMp4);
    ReadStoredSettings(copy, info);
    DescribeCodecInfo(&info);

    // Frame rate. A damaged preset (0 or negative) falls back to the source's frame duration;
    // with neither there is no rate to divide by, and that is an error of the settings.
    instance.ticksPerSecond = HostTicksPerSecond(instance);
    const PrTime ticksPerSecond = instance.ticksPerSecond;
    // With a preset value of 0 and a source duration of 0 this is 0, and the fill answers an
    // error. For a custom rate with 1000 ticks per second and a custom rate of 30, the duration
    // becomes 33 ticks, rounded down; a custom rate of 0 is clamped to 1 and 1200 to 999.
    PrTime ticksPerFrame = UsableFrameDuration(instance, params.ReadTicks(kParamVideoFPS));
    const bool custom = IsCustomFrameRate(ticksPerSecond, ticksPerFrame);
    int32 customFps = 0;
    if (custom) {
        customFps = std::clamp(params.ReadInt(kParamCustomFPS), kMinCustomFps, kMaxCustomFps);
        // The popup holds one second for "Custom": the real duration comes from the rate.
        ticksPerFrame = ticksPerSecond / customFps;
    }
    instance.ticksPerFrame = ticksPerFrame;
    // The fill goes on after this error so the session is still complete, but the frame-rate
    // fields below are left unset.
    if (ticksPerFrame <= 0 || ticksPerSecond <= 0) {
        result = kResultExportFailed;
    }

    const int32 width = params.ReadInt(kParamVideoWidth);
    const int32 height = params.ReadInt(kParamVideoHeight);
    const ParamRatio aspect = params.ReadRatio(kParamVideoAspect);
    const int32 alphaSwitch = params.ReadInt(kParamRenderAlpha);
    const int32 renameSwitch = params.ReadInt(kParamRenameFromExt);
    const int32 fieldType = params.ReadInt(kParamVideoFieldType);
    const int32 hostAlphaType = params.ReadInt(kParamVideoAlphaType);
    const int32 hostMatteColour = params.ReadInt(kParamVideoAlphaMatteColor);
    const int32 hostAlphaInvert = params.ReadInt(kParamVideoAlphaInvert);

    info.renameFromExt = renameSwitch == 1;
    // Negative ratio parts become 0 in the unsigned fields; the float aspect is 0 when the
    // denominator is 0.
    info.pixelAspectNum = static_cast<uint64_t>(std::max(aspect.numerator, 0));
    info.pixelAspectDen = static_cast<uint64_t>(std::max(aspect.denominator, 0));
    info.pixelAspect =
        aspect.denominator != 0 ? static_cast<float>(aspect.numerator) / aspect.denominator : 0.0f;

    instance.sourceWidth = SourceInt(instance, kExportInfoVideoWidth);
    instance.sourceHeight = SourceInt(instance, kExportInfoVideoHeight);

    info.footagePixelFormats = wxString::FromUTF8(SourcePixelFormatsText(instance));

    info.sequenceTimecode = MakeRational(0, 1);
    int64 tcNum = 0;
    int64 tcDen = 1;
    bool dropFrame = false;
    // A source timecode with a denominator of 0 or less keeps 0/1, though its drop-frame flag is
    // still taken.
    if (SourceTimecode(instance, tcNum, tcDen, dropFrame)) {
        info.sequenceDropFrame = dropFrame;
        info.sequenceTimecode = tcDen > 0 ? MakeRational(tcNum, tcDen) : MakeRational(0, 1);
    }

    info.width = width;
    info.height = height;
    if (result == kResultNone) {
        // With 1000 ticks per second and 40 per frame this gives 25.0 and the rational 1000/40.
        info.frameRate = custom ? static_cast<float>(customFps)
                                : static_cast<float>(static_cast<double>(ticksPerSecond) /
                                                     static_cast<double>(ticksPerFrame));
        // A custom rate is exact as a whole number; the duration in ticks is only rounded.
        info.frameRateRational =
            custom ? MakeRational(customFps, 1) : MakeRational(ticksPerSecond, ticksPerFrame);
        info.timecodeRate = info.frameRateRational;
    }
    info.sourceBitsPerPixel = 32;
    info.source16Bit = false;

    info.hostFieldType = fieldType;
    info.renderAlphaRequested = alphaSwitch == 1;

    if (info.alphaCapable && alphaSwitch == 1) {
        info.exportAlpha = true;
        info.alphaInvert = hostAlphaInvert != 0;
        // Bits 16-23 go to index 0, 8-15 to index 1 and 0-7 to index 2: 0x123456 gives 0x12, 0x34,
        // 0x56.
        info.alphaMatteColor[0] = static_cast<std::uint8_t>((hostMatteColour >> 16) & 0xFF);
        info.alphaMatteColor[1] = static_cast<std::uint8_t>((hostMatteColour >> 8) & 0xFF);
        info.alphaMatteColor[2] = static_cast<std::uint8_t>(hostMatteColour & 0xFF);
        // A non-zero host alpha type gives mode 2, zero gives mode 1.
        info.alphaMode = hostAlphaType != 0 ? 2 : 1;
    } else {
        info.exportAlpha = false;
    }

    info.fieldOrder = 0;
    // Only field types 1 and 2 are kept, and only for a codec that can interlace; every other case
    // is 0.
    if (info.interlaceCapable && (fieldType == 1 || fieldType == 2)) {
        info.fieldOrder = fieldType;
    }

    // FillAudio may turn exportAudio and hasAudio off when the layout yields no channel.
    if (info.exportAudio) {
        FillAudio(instance, params, info);
    }

    // The write-back needs both the flag and a named button parameter. Its answer replaces the
    // result only when no earlier error is held, so a missing frame rate still wins.
    if (writeBack && !instance.buttonInHand.empty()) {
        // The host's bytes go back exactly as they were read. Padding a short record to 264
        // bytes would keep its checksum over the short payload, so the next load would fail it
        // and the user's settings would fall back to the defaults, even after a Cancel.
        const PrResult written =
            stored.empty() ? params.StoreArbData(instance.buttonInHand.c_str(), local.data(),
                                                 static_cast<int32>(tvxOS::Size))
                           : params.StoreArbData(instance.buttonInHand.c_str(), stored.data(),
                                                 static_cast<int32>(stored.size()));
        if (result == kResultNone) {
            result = written;
        }
    }

    // Described again now that the alpha, field and audio settings are in place.
    DescribeCodecInfo(&info);
    return result;
}

// The host goes through DeleteHost before its session is reset; the answer is always 0.
PrResult FreeExportInfos(ExporterInstance& instance) {
    instance.recordCopy.reset();
    if (instance.session) {
        // The host ends its CompressionSession before it goes.
        DeleteHost(instance.session->host);
        instance.session.reset();
    }
    instance.ranges.reset();
    return kResultNone;
}

// The fill always includes video and its answer is ignored; the alpha checkbox is disabled when
// the codec cannot carry alpha, and the answer is always 0.
PrResult UpdateParams(ExporterInstance& instance, uint32 exporterID, int32 groupIndex,
                      bool freeAfterwards, bool audio, bool writeBack) {
    FillExportInfos(instance, exporterID, true, audio, writeBack);
    ParamAccess params(instance.suites.param, exporterID, groupIndex);
    ParamValues alpha;
    params.Read(kParamRenderAlpha, alpha);
    alpha.disabled = instance.session->info->alphaCapable ? 0 : 1;
    params.Change(kParamRenderAlpha, alpha);
    params.SetName(kParamRenderAlpha, u"Export Alpha Channel");
    if (freeAfterwards) {
        FreeExportInfos(instance);
    }
    return kResultNone;
}

// Video and audio count only when the instance's flag is exactly 1, and nothing is written back to
// the host.
PrResult PrepareExport(ExporterInstance& instance) {
    const PrResult filled = FillExportInfos(
        instance, instance.exporterID, instance.exportVideo == 1, instance.exportAudio == 1, false);
    tvxHost& host = *instance.session->host;
    host.LoadGlobalSettings();
    void* window =
        instance.suites.window != nullptr ? instance.suites.window->GetMainWindow() : nullptr;
    auto session = std::make_unique<CompressionSession>(window);
    // The reference is taken before ownership passes to the host, so the new session can still be
    // bound to it afterwards.
    CompressionSession& current = *session;
    // The host ends the session it held before taking this one.
    host.ReplaceCompressionSession(tvx::OwnCompressionSession(std::move(session)));
    current.AttachHost(&host);
    DescribeCodecInfo(instance.session->info.get());
    return filled;
}
