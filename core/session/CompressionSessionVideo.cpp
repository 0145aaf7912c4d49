/*
 * Turns the host's frames into bytes for the video encoder and builds and starts that encoder's
 * command lines. EncodingFlags gathers the codec and host bits that every frame description uses.
 * PrepareFrameConversion and UpdatePxConv store a frame's layout in the shared `frame` state, and
 * WriteFrames then converts and sends that frame through WriteCompression. LaunchVideoCompression
 * reads `frame.flip` and the pixel kinds from the same state, writes back the kinds the
 * command-line builder chose, stores the command lines in the runners and starts the video runner.
 */
#include "core/host/qmErrorHandler.h"
#include "core/host/tvxHost.h"
#include "core/model/CodecTables.h"
#include "core/model/wxCodecInfo.h"
#include "core/runner/ListenFFmpegThread.h"
#include "core/runner/TestFFmpeg.h"
#include "core/session/CompressionSession.h"
#include "core/session/VideoCommandLine.h"

#include <mutex>

// Without codec settings, the codec bits keep the defaults tvx::FrameEncodingFlags gives them, and
// premiereFamily is false when there is no host.
tvx::FrameEncodingFlags CompressionSession::EncodingFlags() const {
    tvx::FrameEncodingFlags flags;
    if (codecSettings) {
        flags.frameIs16Bit = codecSettings->frameIs16Bit;
        flags.encoderInput16Bit = codecSettings->encoderInput16Bit;
        flags.source16Bit = codecSettings->source16Bit;
        flags.proRes = codecSettings->codecFamily == kCodecFamilyProRes;
    }
    flags.premiereFamily = host && host->isPremiereFamily;
    return flags;
}

void CompressionSession::PrepareFrameConversion(int32_t width, int32_t height,
                                                int64_t inputRowBytes, int32_t repeatCount,
                                                const uint8_t* pixels, bool bottomUp,
                                                bool encoderMayFlip, FramePixelKind kind) {
    // The flags are taken again on every call, but the conversion code fixes the encoder's layout
    // and flip from the first frame described only.
    tvx::DescribeHostFrame(
        frame, {width, height, inputRowBytes, repeatCount, pixels, bottomUp, encoderMayFlip, kind},
        EncodingFlags());
}

void CompressionSession::UpdatePxConv(int32_t width, int32_t height, int64_t rowBytes,
                                      const uint8_t* pixels) {
    tvx::DescribeAfterEffectsWorld(frame, width, height, rowBytes, pixels, EncodingFlags());
}

bool CompressionSession::WriteFrames() {
    // Without a conversion buffer the span is empty, so a conversion that needs the buffer is
    // refused by its size check instead of writing through a null pointer.
    std::span<uint8_t> buffer(conversionBuffer,
                              conversionBuffer ? std::size_t(frame.renderBufferSize) : 0);
    // A converted frame goes out in pieces, each at its own place in the buffer, which stays
    // unchanged until the frame is written: the encoder may read every piece but the last
    // pipe-full in place.
    const uint64_t frameBytes = tvx::ConversionUsesBuffer(frame.conversion) ? frame.bufferSize : 0;
    bool ok = true;
    // The same described frame goes out repeatCount times, and `sent` starts again at zero for
    // each copy.
    for (int32_t i = 0; i < frame.repeatCount; ++i) {
        uint64_t sent = 0;
        const tvx::FrameWriteResult result =
            tvx::ConvertAndWriteFrame(frame, buffer, [&](const uint8_t* bytes, size_t size) {
                // One write carries at most one frame, far below 4 GiB; refuse rather than wrap.
                if (size > UINT32_MAX)
                    return false;
                sent += size;
                // The last argument is how many of the frame's buffered bytes remain after this
                // piece: for a 1000-byte frame sent as 400, 400 and 200, it is 600, 200, then 0.
                // Conversions that don't use the buffer always pass 0.
                return WriteCompression(bytes, uint32_t(size), kVideo,
                                        frameBytes > sent ? frameBytes - sent : 0);
            });
        // A refusal ends the whole call at once: it is logged, raised and reported, and no further
        // copies are sent.
        if (!result.refusal.empty()) {
            const wxString text = wxString::FromUTF8(result.refusal);
            logLines.push_back(text);
            errorHandler->Error(result.refusal);
            ReportSessionError();
            return false;
        }
        // A failed write doesn't stop the loop; later copies are still tried, but the result stays
        // false.
        ok = result.written && ok;
        if (!errorHandler->HasError())
            ++framesWritten;
    }
    return ok;
}

bool CompressionSession::LaunchVideoCompression() {
    // Without any of these, nothing is built or launched, and the call returns the same true that
    // the failure paths below return.
    if (!running || !outputReady || !codecSettings || !host || !runners[kVideo])
        return true;

    tvx::VideoLaunchFacts facts;
    facts.isAfterEffects = host->isAfterEffects;
    facts.isPremiereFamily = host->isPremiereFamily;
    facts.isOtherHost = host->isOtherHost;
    facts.metadataTimecode = host->metadataTimecode;
    facts.enableXmp = host->enableXmp;
    facts.errorFlagged = errorHandler->HasError();
    facts.flip = frame.flip;
    facts.inputPixelKind = frame.inputPixelKind;
    facts.outputPixelKind = frame.outputPixelKind;
    facts.processCount = processCount;
    facts.muxNeeded = muxNeeded;
    facts.videoCommandPrefix = runners[kVideo]->commandPrefix;
    facts.videoOutputPath = runners[kVideo]->outputPath;
    // A temporary video file is reserved only when the codec settings and the process count call
    // for one. An empty path means no name could be reserved, so the launch stops there.
    if (tvx::VideoGoesThroughTemporaryFile(*codecSettings, processCount)) {
        facts.videoTemporaryPath =
            ReserveDerivedPath(wxT(".video.") + codecSettings->outputExtension);
        if (facts.videoTemporaryPath.empty()) {
            ReportSessionError();
            return true;
        }
    }
    facts.muxCommandPrefix = runners[kMux]->commandPrefix;
    facts.muxOutputPath = runners[kMux]->outputPath;
    facts.audioInputPart = audioInputPart;
    facts.audioLayoutOption = audioLayoutOption;
    facts.extraAudioOptions = extraAudioOptions;
    facts.quotedAudioInputPath = GetAudioInputPath();
    facts.projectPath = projectPath;
    facts.renderItemId = renderItemId;
    // The encoder's version text is read under the probe's mutex.
    if (probe) {
        std::lock_guard lock(probe->probeMutex);
        facts.encoderVersionText = probe->encoderVersionText;
    }

    const tvx::VideoCommandLines built = tvx::BuildVideoCommandLines(*codecSettings, facts);
    frame.inputPixelKind = built.inputPixelKind;
    frame.outputPixelKind = built.outputPixelKind;
    // Every message is logged, but only the ones marked to report raise an error, and that error
    // keeps the encoder from starting below.
    for (const auto& message : built.messages) {
        logLines.push_back(message.text);
        if (message.report)
            errorHandler->Error(message.text.utf8_string());
    }
    // The built lines are stored even when the build failed or an error is flagged.
    runners[kVideo]->outputPath = built.videoOutputPath;
    runners[kVideo]->commandLine = built.videoCommandLine;
    runners[kMux]->commandLine = built.muxCommandLine;
    videoOnlyMuxLine = built.videoOnlyMuxCommandLine;
    quotedVideoOutputPath = built.quotedVideoOutputPath;
    quotedFinalOutputPath = built.quotedFinalOutputPath;

    if (!errorHandler->HasError() && !built.failed) {
        StampBeforeLaunch(kVideo);
        // The runner records why in its own handler; the render must fail with that reason
        // rather than at the first frame's write.
        if (runners[kVideo]->StartListening())
            ReportRunnerFailure(kVideo, wxT("The video encoder could not be started"));
    }
    // The session error is reported on every path that reaches the end, whether or not the start
    // succeeded.
    ReportSessionError();
    return errorHandler->HasError() || built.failed;
}
