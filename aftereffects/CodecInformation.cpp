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

    ae::Time duration{0, 1};
    ae::int32 width = 0, height = 0, depth = 0;
    ae::Fixed fps = 0;
    ae::AlphaLabel alpha{};
    ae::InterlaceLabel interlace{};
    ae::Ratio aspect{1, 1};
    ae::Err err = io->GetOutSpecDuration(spec, &duration);
    if (err == ae::kErrNone) {
        err = io->GetOutSpecDimensions(spec, &width, &height);
    }
    if (err == ae::kErrNone) {
        err = io->GetOutSpecDepth(spec, &depth);
    }
    if (err == ae::kErrNone) {
        err = io->GetOutSpecFPS(spec, &fps);
    }
    if (err == ae::kErrNone) {
        err = io->GetOutSpecAlphaLabel(spec, &alpha);
    }
    if (err == ae::kErrNone) {
        err = io->GetOutSpecInterlaceLabel(spec, &interlace);
    }
    if (err == ae::kErrNone) {
        err = io->GetOutSpecPixelAspect(spec, &aspect);
    }
    info.hasVideo = width >= 1 && height >= 1;
    if (interlace.type == ae::kFieldsInterlaced) {
        info.fieldOrder = interlace.order == ae::kFieldOrderUpperFirst ? 1 : 2;
    } else {
        info.fieldOrder = interlace.type == ae::kFieldsProgressive ? 0 : 3;
    }
    if (err != ae::kErrNone) {
        return err;
    }

    if (info.hasVideo) {
        if (fps <= 0) {
            return Refuse(session, wxString::Format("the output's frame rate is %g frames per "
                                                    "second; a movie needs a positive rate.",
                                                    fps / 65536.0));
        }
        const AeAdapterGlobals& g = Globals();
        info.source16Bit = depth > 32;
        info.exportAlpha = depth == 32 || depth == 64;
        if (info.exportAlpha) {
            info.alphaMatteColor[0] = alpha.red;
            info.alphaMatteColor[1] = alpha.green;
            info.alphaMatteColor[2] = alpha.blue;
            info.alphaMode = (alpha.flags & ae::kAlphaPremultiplied)
                                 ? wxCodecInfo::kAlphaPremultiplied
                                 : wxCodecInfo::kAlphaStraight;
            info.alphaInvert = (alpha.flags & ae::kAlphaInverted) != 0;
        }
        info.width = width;
        info.height = height;
        info.frameRate = float(fps) / 65536.0f;
        info.frameRateRational = MakeRational(fps, 65536);
        info.sourceBitsPerPixel = ae::uint32(depth);
        if (duration.scale != 0) {
            info.frameCount = ae::int32(std::floor(double(info.frameRate) * double(duration.value) /
                                                   double(duration.scale)));
            info.durationSeconds = double(duration.value) / double(duration.scale);
        }
        info.renderDuration = RationalOf(duration);
        info.compStartTime = RationalOf(g.compDisplayStart);
        info.workAreaStart = RationalOf(g.workAreaStart);
        info.workAreaDuration = RationalOf(g.workAreaDuration);
        info.dropFrame = g.dropFrame == kDropFrameTimecode;
        // A non-square output carries its sample aspect.
        if (aspect.num > 0 && aspect.den > 0) {
            info.pixelAspectNum = std::uint64_t(aspect.num);
            info.pixelAspectDen = aspect.den;
            info.pixelAspect = float(aspect.num) / float(aspect.den);
        }
    }

    ae::int32 channels = 0, sampleSize = 0, encoding = 0;
    double rate = 0;
    err = io->GetOutSpecSoundChannels(spec, &channels);
    if (err == ae::kErrNone) {
        err = io->GetOutSpecSoundSampleSize(spec, &sampleSize);
    }
    if (err == ae::kErrNone) {
        err = io->GetOutSpecSoundEncoding(spec, &encoding);
    }
    if (err == ae::kErrNone) {
        err = io->GetOutSpecSoundRate(spec, &rate);
    }
    info.hasAudio = rate > 0;
    module.soundSignFlip = false;
    if (err != ae::kErrNone) {
        return err;
    }
    if (info.hasAudio) {
        const wxString problem = SoundLayoutProblem(channels, sampleSize, encoding);
        if (!problem.empty()) {
            return Refuse(session, problem);
        }
        // The samples the encoder can store; chunks of the other signedness are flipped on their
        // way (AddSoundChunk).
        const EncoderSound stored = EncoderSoundOf(encoding, sampleSize);
        module.soundSignFlip = stored.flipSigns;
        info.audioBytesPerSample = sampleSize;
        info.audioChannels = channels;
        info.audioSampleFormat = stored.sampleFormat;
        info.audioSampleRate = ae::int32(rate);
        info.audioMultiTrack = false;
    }
    return ae::kErrNone;
}
