#pragma once

// Drives one CompressionSession the way each host adapter does, with no host adapter: the
// Premiere flow (all audio first into a PCM file, then frames that take it as second input) and
// the After Effects flow (sound chunks between frames, then a stream-copy mux).

#include "SessionFixture.h"
#include "core/host/qmErrorHandler.h"
#include "core/host/tvxHost.h"
#include "core/model/DescribeCodecInfo.h"
#include "core/model/wxCodecInfo.h"
#include "core/session/CompressionSession.h"

#include <functional>
#include <memory>

namespace tvx::test::session {

struct RenderSpec {
    int hostKind = 2; // 1 After Effects, 2 Premiere Pro
    int codecKind = 7;
    int container = 2; // 2 MOV, 3 MP4
    int width = 64;
    int height = 48;
    int64_t rateNum = 24;
    uint64_t rateDen = 1;
    int frames = 12;
    bool audio = true;
    int channels = 2;
    int sampleRate = 48000;
    int sampleFormat = 2; // 1 unsigned, 2 signed, 3 float
    int bytesPerSample = 2;
    bool multiTrack = false;
    bool stereoTracks = false;
    bool monoTracks = false;
    bool writeLog = false;
    bool openDirEnd = false;
    // After Effects: whether any sound chunk arrives at all.
    bool deliverSound = true;
    // Samples the host delivers; 0 gives exactly the frames' length.
    uint64_t audioSamples = 0;
};

class RenderDriver {
public:
    RenderDriver(const RenderSpec& spec, const fs::path& output) : spec(spec), outputPath(output) {
        host = std::make_unique<tvxHost>(spec.hostKind, true, false);
        host->errorHandler->SetQuiet(true);
        host->writeLog = spec.writeLog;
        host->openDirEnd = spec.openDirEnd;

        info = std::make_unique<wxCodecInfo>();
        info->hostKind = spec.hostKind;
        info->codecKind = spec.codecKind;
        info->container = spec.container;
        info->width = spec.width;
        info->height = spec.height;
        info->frameRate = float(double(spec.rateNum) / double(spec.rateDen));
        info->frameRateRational.numerator = spec.rateNum;
        info->frameRateRational.denominator = spec.rateDen;
        info->timecodeRate = info->frameRateRational;
        info->frameCount = spec.frames;
        info->hasVideo = true;
        info->hasAudio = spec.audio;
        info->audioChannels = spec.channels;
        info->audioSampleRate = spec.sampleRate;
        info->audioSampleFormat = spec.sampleFormat;
        info->audioBytesPerSample = spec.bytesPerSample;
        info->audioMultiTrack = spec.multiTrack;
        info->audioStereoTracks = spec.stereoTracks;
        info->audioMonoTracks = spec.monoTracks;
        info->audioExported = spec.audio && spec.hostKind != 1;
        info->pixelAspectNum = 1;
        info->pixelAspectDen = 1;
        info->pixelAspect = 1.0f;
        info->fieldOrder = 0;
        DescribeCodecInfo(info.get());

        auto owned = std::make_unique<CompressionSession>();
        session = owned.get();
        host->ReplaceCompressionSession(tvx::OwnCompressionSession(std::move(owned)));
        session->AttachHost(host.get());
        session->codecSettings = info.get();
        session->SetOutputPath(info.get(), wxString::FromUTF8(outputPath.string()));
        session->outputReady = true;
    }

    uint64_t ExpectedSamples() const {
        return uint64_t(spec.frames) * spec.rateDen * uint64_t(spec.sampleRate) /
               uint64_t(spec.rateNum);
    }
    uint64_t SamplesToDeliver() const {
        return spec.audioSamples ? spec.audioSamples : ExpectedSamples();
    }

    // Writes samples [from, to) as one block, as an adapter would: counted, then written.
    bool WriteSound(uint64_t from, uint64_t to) {
        session->audioSamplesDelivered += to - from;
        if (spec.sampleFormat == 2 && spec.bytesPerSample == 2) {
            const auto block = ToneBlock(spec.channels, spec.sampleRate, from, uint32_t(to - from));
            return session->WriteCompression(block.data(), uint32_t(block.size() * 2), 1);
        }
        // Other layouts: a quiet constant; only the count and the format matter here.
        std::vector<uint8_t> block(
            size_t(to - from) * size_t(spec.channels) * size_t(spec.bytesPerSample), 0x40);
        if (spec.sampleFormat == 3)
            std::fill(block.begin(), block.end(), 0);
        return session->WriteCompression(block.data(), uint32_t(block.size()), 1);
    }

    // Premiere: the whole audio first, padded and closed, then the frames.
    bool LaunchAndPullAudio() {
        if (session->LaunchCodec())
            return false;
        bool ok = true;
        if (spec.audio) {
            const uint64_t total = SamplesToDeliver();
            for (uint64_t at = 0; at < total; at += 4800)
                ok = WriteSound(at, std::min<uint64_t>(total, at + 4800)) && ok;
            session->FinishAudio(true);
        }
        return ok;
    }

    // One frame through the adapter's frame path: described, the first one starts the video
    // child, converted and written.
    bool WriteFrame(int index) {
        (void)index;
        const bool ae = spec.hostKind == 1;
        if (ae) {
            info->frameIs16Bit = false;
            info->encoderInput16Bit = !(info->codecFamily == 1 || info->codecKind == 15);
            frameBytes = QuadrantFrame(spec.width, spec.height, true);
            session->UpdatePxConv(spec.width, spec.height, int64_t(spec.width) * 4,
                                  frameBytes.data());
        } else {
            info->frameIs16Bit = false;
            info->encoderInput16Bit = false;
            // Premiere hands BGRA frames bottom-up; a packed one is turned by the encoder.
            frameBytes = QuadrantFrame(spec.width, spec.height, false, true);
            session->PrepareFrameConversion(spec.width, spec.height, int64_t(spec.width) * 4, 1,
                                            frameBytes.data(), true, true, FramePixelKind::Bgra8);
        }
        if (session->framesWritten == 0 && !videoLaunched) {
            videoLaunched = true;
            if (session->LaunchVideoCompression())
                return false;
            buffer.assign(size_t(session->frame.renderBufferSize), 0);
        }
        session->conversionBuffer = buffer.empty() ? nullptr : buffer.data();
        const bool ok = session->WriteFrames();
        session->conversionBuffer = nullptr;
        return ok;
    }

    // The whole render as the host would run it; false at the first failing step (the session
    // holds the reason). The end always runs, as the adapters always end the session.
    bool Render() {
        bool ok = true;
        if (spec.hostKind == 1) {
            ok = !session->LaunchCodec();
            if (afterLaunch)
                afterLaunch();
            const uint64_t total = spec.deliverSound ? SamplesToDeliver() : 0;
            uint64_t at = 0;
            for (int i = 0; ok && i < spec.frames; ++i) {
                ok = WriteFrame(i);
                // Sound arrives in chunks between the frames, as After Effects sends it.
                const uint64_t until = total * uint64_t(i + 1) / uint64_t(spec.frames);
                if (ok && spec.audio && until > at) {
                    ok = WriteSound(at, until);
                    at = until;
                }
            }
        } else {
            ok = LaunchAndPullAudio();
            for (int i = 0; ok && i < spec.frames; ++i)
                ok = WriteFrame(i);
        }
        // The adapters report a failed step in their own words before they end the session.
        if (!ok)
            session->LogAndReport(wxT("Write video frames error"));
        session->EndCompression();
        return ok && !session->HasError();
    }

    std::string LastError() const { return session->ErrorHandler().LastError(); }

    // Runs once the launch is done, before the first frame (After Effects renders).
    std::function<void()> afterLaunch;

    RenderSpec spec;
    fs::path outputPath;
    std::unique_ptr<tvxHost> host;
    std::unique_ptr<wxCodecInfo> info;
    CompressionSession* session = nullptr; // owned by host
    std::vector<uint8_t> frameBytes;
    std::vector<uint8_t> buffer;
    bool videoLaunched = false;
};

} // namespace tvx::test::session
