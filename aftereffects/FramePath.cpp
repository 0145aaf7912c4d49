// Frames and sound between StartAdding and EndAdding: each world is described to the session,
// the first one starts the video process, and the frame goes to the encoder converted where its
// layout needs it; sound chunks go to the audio process unchanged, or with every sample's top bit
// flipped where the encoder stores the other signedness.

#include "aftereffects/CallbackOptions.h"
#include "aftereffects/Callbacks.h"
#include "aftereffects/ModuleSessions.h"
#include "aftereffects/RunningRender.h"
#include "aftereffects/SoundSamples.h"
#include "core/model/CodecTables.h"
#include "core/session/CompressionSession.h"

#include <algorithm>
#include <vector>

namespace {

constexpr const char* kFrameStep = "Render frame error";
constexpr const char* kSoundStep = "Write sound error";

// A frame or sound chunk that cannot reach its render through the options is lost: the render
// running for the spec fails, and the host hears of it here. `stop` is what stopped the callback
// (0 when the options hold no render); with no render running, the callback answers as before.
ae::Err LoseToRunningRender(ae::OutSpec spec, const char* step, ae::Err stop, ae::Err otherwise) {
    ModuleSession* module = FailRunningRender(spec, UnreachedRenderText(step, stop));
    if (module == nullptr) {
        return otherwise;
    }
    module->failureAnswered = true;
    return stop != ae::kErrNone ? stop : ae::kErrGeneric;
}

// The render's one pixel buffer, made at its first frame and locked for each frame that needs
// it. Answers 0, or 1 with the reason reported through the session.
ae::Err acquirePixBuffer(ModuleSession& module, CompressionSession& session,
                         const ae::MemorySuite& memory, std::uint64_t bufferSize,
                         ae::int32 modulePluginId, void** pixels) {
    ExportSession& es = *module.exportSession;
    ae::Err made = ae::kErrNone;
    if (!module.pixelBufferMade) {
        module.pixelBufferMade = true;
        ae::MemHandle buffer = nullptr;
        made = bufferSize > UINT32_MAX
                   ? ae::kErrGeneric
                   : memory.NewMemHandle(modulePluginId, "Tessavox : pixBuff",
                                         ae::uint32(bufferSize), ae::kMemFlagNone, &buffer);
        es.frameBuffer = made == ae::kErrNone ? buffer : nullptr;
    }
    *pixels = nullptr;
    if (es.frameBuffer != nullptr) {
        if (made == ae::kErrNone && memory.LockMemHandle(static_cast<ae::MemHandle>(es.frameBuffer),
                                                         pixels) != ae::kErrNone) {
            *pixels = nullptr;
        }
        if (*pixels != nullptr) {
            return ae::kErrNone;
        }
        session.ErrorHandler().Error(
            wxString::Format("Can't lock memory %llu", (unsigned long long)bufferSize));
        session.ReportSessionError();
        return ae::kErrGeneric;
    }
    session.ErrorHandler().Error(
        wxString::Format("Can't initiate memory %llu", (unsigned long long)bufferSize));
    session.ReportSessionError();
    return ae::kErrGeneric;
}

// A world the render cannot take: the encoder was told the output spec's size at launch.
wxString WorldProblem(const ae::World* world, const wxCodecInfo& settings) {
    if (world == nullptr || world->data == nullptr) {
        return wxT("Render frame error : After Effects delivered a frame without pixels");
    }
    if (world->width != settings.width || world->height != settings.height) {
        return wxString::Format("Render frame error : After Effects delivered a frame of %d x %d "
                                "for an output of %d x %d",
                                int(world->width), int(world->height), int(settings.width),
                                int(settings.height));
    }
    return wxString();
}

// Sound the encoder stores with the other signedness: flipped into a buffer a bounded piece at a
// time, so that a long chunk needs no copy of its own size.
bool AddFlippedSamples(CompressionSession& session, const void* samples, ae::uint32 sampleCount,
                       std::uint64_t byteCount) {
    const wxCodecInfo& settings = *session.codecSettings;
    const std::uint64_t frameBytes = std::uint64_t(std::max(settings.audioChannels, 0)) *
                                     std::uint64_t(std::max(settings.audioBytesPerSample, 0));
    if (frameBytes == 0 || samples == nullptr || byteCount == 0) {
        return AddAudioSamples(session, samples, sampleCount, byteCount);
    }
    constexpr std::uint64_t kPieceBytes = std::uint64_t(1) << 20;
    const std::uint64_t piece = std::max<std::uint64_t>(kPieceBytes / frameBytes, 1) * frameBytes;
    std::vector<std::uint8_t> flipped(std::size_t(std::min(byteCount, piece)));
    const auto* in = static_cast<const std::uint8_t*>(samples);
    while (byteCount > 0) {
        const std::uint64_t part = std::min(byteCount, piece);
        FlipSampleSigns(in, flipped.data(), std::size_t(part), settings.audioBytesPerSample);
        if (!AddAudioSamples(session, flipped.data(), ae::uint32(part / frameBytes), part)) {
            return false;
        }
        in += part;
        byteCount -= part;
    }
    return true;
}

void ReportOptionsUnlock(CompressionSession& session, const char* step, ae::Err unlocked) {
    if (unlocked != ae::kErrNone) {
        session.LogAndReport(wxString::Format(
            "%s : After Effects answered %d when the output module's options were unlocked", step,
            int(unlocked)));
    }
}

// One frame of a live render into its encoder. Answers 0, or an error with the reason reported
// through the session.
ae::Err AddFrameToRender(ModuleSession& module, CompressionSession& session,
                         const ae::MemorySuite& memory, LockedOptions& options,
                         const ae::World* world, ae::int32 modulePluginId) {
    wxCodecInfo& settings = *session.codecSettings;
    const wxString problem = WorldProblem(world, settings);
    if (!problem.empty()) {
        session.LogAndReport(problem);
        return ae::kErrGeneric;
    }

    settings.frameIs16Bit = (world->flags & ae::kWorldFlagDeep) != 0;
    settings.encoderInput16Bit =
        (settings.codecFamily != kCodecFamilyX26x && settings.codecKind != kCodecAnimatedGif) ||
        settings.frameIs16Bit;
    session.UpdatePxConv(world->width, world->height, world->rowBytes,
                         static_cast<const uint8_t*>(world->data));

    if (!module.videoStarted) {
        module.videoStarted = true;
        module.exportSession->frameBuffer = nullptr;
        if (session.LaunchVideoCompression()) {
            module.videoFailed = true;
            return ae::kErrGeneric;
        }
    }

    const bool needsBuffer = tvx::ConversionUsesBuffer(session.frame.conversion);
    if (needsBuffer) {
        void* pixels = nullptr;
        if (acquirePixBuffer(module, session, memory, session.frame.renderBufferSize,
                             modulePluginId, &pixels) != ae::kErrNone) {
            return ae::kErrGeneric;
        }
        session.conversionBuffer = static_cast<uint8_t*>(pixels);
    }
    const bool written = session.WriteFrames();

    ae::Err result = ae::kErrNone;
    if (needsBuffer) {
        session.conversionBuffer = nullptr;
        result =
            memory.UnlockMemHandle(static_cast<ae::MemHandle>(module.exportSession->frameBuffer));
        if (result != ae::kErrNone) {
            session.LogAndReport(wxString::Format(
                "%s : After Effects answered %d when the pixel buffer was unlocked", kFrameStep,
                int(result)));
        }
    }
    const ae::Err unlocked = options.Unlock();
    if (result == ae::kErrNone) {
        result = unlocked;
        ReportOptionsUnlock(session, kFrameStep, unlocked);
    }
    return written ? result : ae::kErrGeneric;
}

// After Effects stops a render whose frame or sound chunk it hears refused: that render has lost
// what the callback carried, so it fails, and its end does not answer the failure again. The
// callback's own reason stands when it gave one.
ae::Err AnswerRefusal(ModuleSession& module, CompressionSession& session, const char* step,
                      ae::Err result) {
    if (result == ae::kErrNone) {
        return result;
    }
    session.LogAndReport(
        wxString::Format("%s : After Effects answered %d during the callback", step, int(result)));
    module.failureAnswered = true;
    return result;
}

} // namespace

ae::Err TVXAE_AddFrame(const ae::BasicData* basic, ae::OutSpec spec, ae::int32, ae::int32,
                       const ae::World* world, ae::int32 modulePluginId) {
    CallbackOptions opened(basic);
    if (const std::optional<ae::Err> stop = opened.Open(spec)) {
        return LoseToRunningRender(spec, kFrameStep, *stop, *stop);
    }
    ModuleSession* module = opened.Options().Session();
    CompressionSession* render = LiveRender(module);
    if (render == nullptr) {
        return LoseToRunningRender(spec, kFrameStep, ae::kErrNone, ae::kErrGeneric);
    }
    if (module->videoFailed) {
        return ae::kErrGeneric;
    }
    return AnswerRefusal(*module, *render, kFrameStep,
                         AddFrameToRender(*module, *render, opened.Memory(), opened.Options(),
                                          world, modulePluginId));
}

ae::Err TVXAE_AddSoundChunk(const ae::BasicData* basic, ae::OutSpec spec, const ae::Time*,
                            ae::uint32 sampleCount, const void* samples) {
    CallbackOptions opened(basic);
    if (const std::optional<ae::Err> stop = opened.Open(spec)) {
        return LoseToRunningRender(spec, kSoundStep, *stop, *stop);
    }
    ModuleSession* module = opened.Options().Session();
    CompressionSession* render = LiveRender(module);
    if (render == nullptr) {
        return LoseToRunningRender(spec, kSoundStep, ae::kErrNone, ae::kErrGeneric);
    }
    const wxCodecInfo& settings = *render->codecSettings;
    // In 64 bits: a long chunk of wide samples overflows 32.
    const std::uint64_t byteCount = std::uint64_t(sampleCount) *
                                    std::uint64_t(std::max(settings.audioChannels, 0)) *
                                    std::uint64_t(std::max(settings.audioBytesPerSample, 0));
    const bool written = module->soundSignFlip && render->codecSettings->hasAudio
                             ? AddFlippedSamples(*render, samples, sampleCount, byteCount)
                             : AddAudioSamples(*render, samples, sampleCount, byteCount);
    const ae::Err unlocked = opened.Options().Unlock();
    ReportOptionsUnlock(*render, kSoundStep, unlocked);
    return AnswerRefusal(*module, *render, kSoundStep, written ? unlocked : ae::kErrGeneric);
}

bool AddAudioSamples(CompressionSession& session, const void* samples, ae::uint32 sampleCount,
                     std::uint64_t byteCount) {
    if (session.codecSettings == nullptr || !session.codecSettings->hasAudio) {
        return true;
    }
    if (byteCount > 0 && samples == nullptr) {
        session.LogAndReport(wxT("Write sound error : After Effects delivered a sound chunk "
                                 "without samples"));
        return false;
    }
    session.audioSamplesDelivered += sampleCount;
    // The pipe takes at most 4 GiB a call; the bytes go unchanged, in order.
    const auto* bytes = static_cast<const std::uint8_t*>(samples);
    constexpr std::uint64_t kLargestWrite = std::uint64_t(1) << 30;
    while (byteCount > 0) {
        const std::uint64_t part = std::min(byteCount, kLargestWrite);
        if (!session.WriteCompression(bytes, std::uint32_t(part), CompressionSession::kAudio)) {
            return false;
        }
        bytes += part;
        byteCount -= part;
    }
    return true;
}
