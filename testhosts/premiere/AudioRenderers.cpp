// The sequence's audio as the host renders it: renderers made through either sequence audio
// suite, read block by block as 32-bit float channels, and the audio suite's interleaving into
// 16- and 24-bit integers.

#include "testhosts/premiere/ExportSuiteFunctions.h"
#include "testhosts/premiere/PproHost.h"

#include <algorithm>
#include <cmath>

namespace tvx::pprohost {

using namespace ppro;

namespace {

// The failure codes are this host's own: kAudioReadFailed is what GetAudio answers, and
// kRendererRefused is what creating, releasing or sizing a renderer answers.
constexpr PrResult kAudioReadFailed = -1006; // ours
constexpr PrResult kRendererRefused = -1007; // ours

// The channels a renderer of this channel type delivers (the all-tracks types: every channel of
// the sequence), or 0 for a type the host does not know.
int32 ChannelsOfType(int32 type, int32 sourceChannels) {
    // A type not listed gives 0, and AddRenderer then refuses the renderer because its channel
    // count is not positive. Types 14 to 16 follow the source, so a source with no channels also
    // gets them refused.
    switch (type) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
    case 18:
        return 6;
    case 4:
    case 17:
        return 4;
    case 5:
        return 8;
    case 14:
    case 15:
    case 16:
        return sourceChannels;
    default:
        return 0;
    }
}

// Records are never removed and ids are never reused, so at most one live record matches. A miss
// is both answered with null and logged in the ledger, so every call on a released or unknown id
// shows up as a problem.
AudioRendererRecord* FindRenderer(uint32 id) {
    PproHost& host = CurrentHost();
    for (auto& r : host.ExportState().renderers) {
        if (r.id == id && !r.released) {
            return &r;
        }
    }
    host.Ledger().AddProblem("audio renderer " + std::to_string(id) + " is not alive");
    return nullptr;
}

// A refused renderer gets no id and leaves no record. The !(sampleRate > 0) form also rejects a
// NaN rate.
PrResult AddRenderer(AudioRendererRecord record, uint32* outRendererID) {
    PproHost& host = CurrentHost();
    if (outRendererID == nullptr) {
        return kRendererRefused;
    }
    if (host.Options().exportOptions.failAudioRenderer || record.channelCount <= 0 ||
        record.sampleType != kAudioSampleType32BitFloat || !(record.sampleRate > 0.0f)) {
        return kRendererRefused;
    }
    auto& renderers = host.ExportState().renderers;
    // Ids are 1-based vector positions, which stay valid because released records stay in the
    // vector; the third renderer made gets id 3.
    record.id = uint32(renderers.size() + 1);
    const PrTime ticksPerSecond = host.Options().ticksPerSecond;
    // The renderer starts at the sample of the sequence its start time falls on.
    record.position = std::int64_t(
        std::floor(double(record.startTime) * record.sampleRate / double(ticksPerSecond)));
    *outRendererID = record.id;
    // The id is written out before the record is moved into the vector.
    renderers.push_back(std::move(record));
    return kResultNone;
}

// Clamping happens after rounding and in double, so samples past full scale saturate instead of
// wrapping: 1.5 at scale 32767 rounds to 49151 and clamps to 32767, while -1.0 gives -32767.
std::int32_t Scaled(float sample, double scale, std::int32_t lo, std::int32_t hi) {
    const double v = std::lround(double(sample) * scale);
    return std::int32_t(std::clamp(v, double(lo), double(hi)));
}

} // namespace

// The first argument is ignored, and the channel count comes from the channel type.
PrResult MakeAudioRenderer(uint32, PrTime startTime, int32 channelType, int32 sampleType,
                           float sampleRate, uint32* outRendererID) {
    AudioRendererRecord r;
    r.suiteVersion = 1;
    r.startTime = startTime;
    r.channelType = channelType;
    r.channelCount = ChannelsOfType(channelType, CurrentHost().Options().source.channelCount);
    r.sampleType = sampleType;
    r.sampleRate = sampleRate;
    return AddRenderer(std::move(r), outRendererID);
}

PrResult MakeAudioRendererWithLabels(uint32, PrTime startTime, int32 channelCount,
                                     const int32* channelLabels, int32 sampleType, float sampleRate,
                                     uint32* outRendererID) {
    AudioRendererRecord r;
    r.suiteVersion = 2;
    r.startTime = startTime;
    r.channelCount = channelCount;
    if (channelLabels != nullptr) {
        // When labels are given, exactly kMaxAudioChannelLabels entries are copied whatever
        // channelCount says, so the caller's array must be at least that long.
        r.labels.assign(channelLabels, channelLabels + kMaxAudioChannelLabels);
    }
    r.sampleType = sampleType;
    r.sampleRate = sampleRate;
    return AddRenderer(std::move(r), outRendererID);
}

PrResult ReleaseAudioRenderer(uint32, uint32 rendererID) {
    AudioRendererRecord* r = FindRenderer(rendererID);
    if (r == nullptr) {
        return kRendererRefused;
    }
    // The record is only marked, so a second release of the same id fails in FindRenderer.
    r->released = true;
    return kResultNone;
}

PrResult GetAudio(uint32 rendererID, uint32 frameCount, float** channelBuffers, int32) {
    PproHost& host = CurrentHost();
    ExportHostState& state = host.ExportState();
    AudioRendererRecord* r = FindRenderer(rendererID);
    if (r == nullptr || channelBuffers == nullptr) {
        return kAudioReadFailed;
    }
    // Both counters rise before the injected failure check, so the failing read still counts. The
    // count is shared by all renderers, and failAudioReadAt 0 can never match a count that is at
    // least 1.
    ++state.audioReads;
    ++r->reads;
    if (state.audioReads == host.Options().exportOptions.failAudioReadAt) {
        return kAudioReadFailed;
    }
    // Fill writes r->channelCount buffers of frameCount floats each. A failed read returns before
    // this point, so it does not advance the position.
    SyntheticAudio::Fill(channelBuffers, r->channelCount, frameCount, r->position, r->sampleRate);
    r->position += frameCount;
    r->samplesRead += frameCount;
    return kResultNone;
}

PrResult GetMaxBlip(uint32 rendererID, PrTime ticksPerFrame, int32* outMaxBlip) {
    PproHost& host = CurrentHost();
    AudioRendererRecord* r = FindRenderer(rendererID);
    if (r == nullptr || outMaxBlip == nullptr) {
        return kRendererRefused;
    }
    const int32 forced = host.Options().exportOptions.maxBlip;
    // Any forced value of 0 or more wins, including 0.
    if (forced >= 0) {
        *outMaxBlip = forced;
        return kResultNone;
    }
    // One frame's worth of samples, rounded up.
    *outMaxBlip = int32(
        std::ceil(double(ticksPerFrame) * r->sampleRate / double(host.Options().ticksPerSecond)));
    return kResultNone;
}

PrResult ConvertTo16Bit(float** in, std::int16_t* out, uint32 channels, uint32 frames) {
    if (in == nullptr || out == nullptr) {
        return kResultHostRefused;
    }
    // Planar input becomes interleaved output at out[j * channels + c]; for stereo, frame 1 of
    // channel 0 lands in out[2].
    for (uint32 j = 0; j < frames; ++j) {
        for (uint32 c = 0; c < channels; ++c) {
            out[std::size_t(j) * channels + c] =
                std::int16_t(Scaled(in[c][j], 32767.0, -32768, 32767));
        }
    }
    return kResultNone;
}

PrResult ConvertTo24Bit(float** in, std::uint8_t* out, uint32 channels, uint32 frames) {
    if (in == nullptr || out == nullptr) {
        return kResultHostRefused;
    }
    for (uint32 j = 0; j < frames; ++j) {
        for (uint32 c = 0; c < channels; ++c) {
            // The two's-complement value is written low byte first and its top byte is dropped:
            // 0.5 becomes 4194304, giving bytes 0, 0, 64, and -1 gives 255, 255, 255.
            const auto v = std::uint32_t(Scaled(in[c][j], 8388607.0, -8388608, 8388607));
            std::uint8_t* p = out + 3 * (std::size_t(j) * channels + c);
            p[0] = std::uint8_t(v);
            p[1] = std::uint8_t(v >> 8);
            p[2] = std::uint8_t(v >> 16);
        }
    }
    return kResultNone;
}

} // namespace tvx::pprohost
