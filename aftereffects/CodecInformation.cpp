// The output spec as source facts of the render's codec settings.

#include "aftereffects/AeAdapterGlobals.h"
#include "aftereffects/Callbacks.h"
#include "aftereffects/ModuleSessions.h"
#include "aftereffects/SoundSamples.h"
#include "core/session/CompressionSession.h"

#include <cmath>

namespace {

// What GetCompDisplayDropFrame answers for a comp counted in drop-frame timecode.
constexpr ae::uint8 kDropFrameTimecode = 1;

// A time whose scale is 0 says nothing: it counts as 0 rather than divide by 0 later.
Rational RationalOf(const ae::Time& time) {
    if (time.scale == 0) {
        return MakeRational(0, 1);
    }
    return MakeRational(time.value, std::int64_t(time.scale));
}

// The sound the encoder can read as After Effects delivers it: the bytes go to the audio
// process unchanged, so an unreadable layout must stop the render before anything is written.
wxString SoundLayoutProblem(ae::int32 channels, ae::int32 sampleSize, ae::int32 encoding) {
    if (channels != 1 && channels != 2) {
        return wxString::Format("After Effects delivers sound in %d channels; Tessavox renders "
                                "mono or stereo sound only. Choose mono or stereo in the output "
                                "module's audio settings.",
                                int(channels));
    }
    if (encoding == ae::kSoundFloat && sampleSize != 4) {
        return wxString::Format("After Effects delivers floating-point sound in %d-byte samples; "
                                "Tessavox reads floating-point samples of 4 bytes only.",
                                int(sampleSize));
    }
    if (sampleSize != 1 && sampleSize != 2 && sampleSize != 4) {
        return wxString::Format("After Effects delivers sound in %d-byte samples; Tessavox reads "
                                "samples of 1, 2 or 4 bytes only.",
                                int(sampleSize));
    }
    return wxString();
}

ae::Err Refuse(CompressionSession& session, const wxString& text) {
    session.LogAndReport(wxT("Launch export error : ") + text);
    return ae::kErrGeneric;
}

// The picture as the output spec's video queries describe it.
struct VideoSpec {
    ae::Time duration{0, 1};
    ae::int32 width = 0;
    ae::int32 height = 0;
    ae::int32 depth = 0;
    ae::Fixed fps = 0;
    ae::AlphaLabel alpha{};
    ae::InterlaceLabel interlace{};
    ae::Ratio aspect{1, 1};
};

// The video queries in their order, stopping at the first failure: 0, or its error. The answers
// before a failure stay in `video`.
ae::Err QueryVideoSpec(const ae::IOOutSuite& io, ae::OutSpec spec, VideoSpec& video) {
    ae::Err err = io.GetOutSpecDuration(spec, &video.duration);
    if (err == ae::kErrNone) {
        err = io.GetOutSpecDimensions(spec, &video.width, &video.height);
    }
    if (err == ae::kErrNone) {
        err = io.GetOutSpecDepth(spec, &video.depth);
    }
    if (err == ae::kErrNone) {
        err = io.GetOutSpecFPS(spec, &video.fps);
    }
    if (err == ae::kErrNone) {
        err = io.GetOutSpecAlphaLabel(spec, &video.alpha);
    }
    if (err == ae::kErrNone) {
        err = io.GetOutSpecInterlaceLabel(spec, &video.interlace);
    }
    if (err == ae::kErrNone) {
        err = io.GetOutSpecPixelAspect(spec, &video.aspect);
    }
    return err;
}

int FieldOrderOf(const ae::InterlaceLabel& interlace) {
    if (interlace.type == ae::kFieldsInterlaced) {
        return interlace.order == ae::kFieldOrderUpperFirst ? 1 : 2;
    }
    return interlace.type == ae::kFieldsProgressive ? 0 : 3;
}

// Depth 32 and 64 carry alpha, described by the label; the others none, whatever it says.
void TakeAlpha(ae::int32 depth, const ae::AlphaLabel& alpha, wxCodecInfo& info) {
    info.exportAlpha = depth == 32 || depth == 64;
    if (!info.exportAlpha) {
        return;
    }
    info.alphaMatteColor[0] = alpha.red;
    info.alphaMatteColor[1] = alpha.green;
    info.alphaMatteColor[2] = alpha.blue;
    info.alphaMode = (alpha.flags & ae::kAlphaPremultiplied) ? wxCodecInfo::kAlphaPremultiplied
                                                             : wxCodecInfo::kAlphaStraight;
    info.alphaInvert = (alpha.flags & ae::kAlphaInverted) != 0;
}

// The picture's source facts, with the comp's timing that SetOutputFile recorded: 0, or
// kErrGeneric (reported) for a rate no movie can have.
ae::Err TakeVideoFacts(const VideoSpec& video, CompressionSession& session, wxCodecInfo& info) {
    if (video.fps <= 0) {
        return Refuse(session, wxString::Format("the output's frame rate is %g frames per "
                                                "second; a movie needs a positive rate.",
                                                video.fps / 65536.0));
    }
    const AeAdapterGlobals& g = Globals();
    info.source16Bit = video.depth > 32;
    TakeAlpha(video.depth, video.alpha, info);
    info.width = video.width;
    info.height = video.height;
    info.frameRate = float(video.fps) / 65536.0f;
    info.frameRateRational = MakeRational(video.fps, 65536);
    info.sourceBitsPerPixel = ae::uint32(video.depth);
    const ae::Time& duration = video.duration;
    if (duration.scale != 0) {
        info.frameCount = ae::int32(
            std::floor(double(info.frameRate) * double(duration.value) / double(duration.scale)));
        info.durationSeconds = double(duration.value) / double(duration.scale);
    }
    info.renderDuration = RationalOf(duration);
    info.compStartTime = RationalOf(g.compDisplayStart);
    info.workAreaStart = RationalOf(g.workAreaStart);
    info.workAreaDuration = RationalOf(g.workAreaDuration);
    info.dropFrame = g.dropFrame == kDropFrameTimecode;
    // A non-square output carries its sample aspect.
    if (video.aspect.num > 0 && video.aspect.den > 0) {
        info.pixelAspectNum = std::uint64_t(video.aspect.num);
        info.pixelAspectDen = video.aspect.den;
        info.pixelAspect = float(video.aspect.num) / float(video.aspect.den);
    }
    return ae::kErrNone;
}

// The sound as the output spec's sound queries describe it.
struct SoundSpec {
    ae::int32 channels = 0;
    ae::int32 sampleSize = 0;
    ae::int32 encoding = 0;
    double rate = 0;
};

// The sound queries in their order, stopping at the first failure: 0, or its error.
ae::Err QuerySoundSpec(const ae::IOOutSuite& io, ae::OutSpec spec, SoundSpec& sound) {
    ae::Err err = io.GetOutSpecSoundChannels(spec, &sound.channels);
    if (err == ae::kErrNone) {
        err = io.GetOutSpecSoundSampleSize(spec, &sound.sampleSize);
    }
    if (err == ae::kErrNone) {
        err = io.GetOutSpecSoundEncoding(spec, &sound.encoding);
    }
    if (err == ae::kErrNone) {
        err = io.GetOutSpecSoundRate(spec, &sound.rate);
    }
    return err;
}

// The sound's source facts: 0, or kErrGeneric (reported) for a layout the encoder cannot read.
ae::Err TakeSoundFacts(const SoundSpec& sound, CompressionSession& session, ModuleSession& module,
                       wxCodecInfo& info) {
    const wxString problem = SoundLayoutProblem(sound.channels, sound.sampleSize, sound.encoding);
    if (!problem.empty()) {
        return Refuse(session, problem);
    }
    // The samples the encoder can store; chunks of the other signedness are flipped on their
    // way (AddSoundChunk).
    const EncoderSound stored = EncoderSoundOf(sound.encoding, sound.sampleSize);
    module.soundSignFlip = stored.flipSigns;
    info.audioBytesPerSample = sound.sampleSize;
    info.audioChannels = sound.channels;
    info.audioSampleFormat = stored.sampleFormat;
    info.audioSampleRate = ae::int32(sound.rate);
    info.audioMultiTrack = false;
    return ae::kErrNone;
}

} // namespace

ae::Err SetupCodecInformation(AeHostSuites& suites, CompressionSession& session,
                              ModuleSession& module, ae::OutSpec spec) {
    module.renderSettings = std::make_unique<wxCodecInfo>();
    wxCodecInfo& info = *module.renderSettings;
    session.codecSettings = &info;
    const ae::IOOutSuite* io = suites.Get<ae::IOOutSuite>();
    if (io == nullptr) {
        return ae::kErrMissingSuite;
    }

    // Whether there is a picture, and its fields, are set even when a query fails.
    VideoSpec video;
    const ae::Err videoErr = QueryVideoSpec(*io, spec, video);
    info.hasVideo = video.width >= 1 && video.height >= 1;
    info.fieldOrder = FieldOrderOf(video.interlace);
    if (videoErr != ae::kErrNone) {
        return videoErr;
    }
    if (info.hasVideo) {
        if (const ae::Err err = TakeVideoFacts(video, session, info)) {
            return err;
        }
    }

    SoundSpec sound;
    const ae::Err soundErr = QuerySoundSpec(*io, spec, sound);
    info.hasAudio = sound.rate > 0;
    module.soundSignFlip = false;
    if (soundErr != ae::kErrNone) {
        return soundErr;
    }
    if (info.hasAudio) {
        return TakeSoundFacts(sound, session, module, info);
    }
    return ae::kErrNone;
}
