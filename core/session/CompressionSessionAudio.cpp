/*
 * Carries the audio side of a render: the launch of the audio child, the feeding of bytes to the
 * children, and the silence padding at the end. LaunchCompression builds the command parts,
 * reserves the temporary audio file and starts the child. It also stores the sample layout that
 * FinishAudio later uses for padding. WriteCompression hands bytes to the video or audio runner
 * and turns a refused write into the child's own failure. FinishAudio runs once, after the last
 * sound. It compares the samples delivered with those the frames need, pads the shortfall with
 * silence, and in the exported flow closes the audio child and waits for it.
 */
#include "core/host/FormatApiError.h"
#include "core/host/qmErrorHandler.h"
#include "core/model/wxCodecInfo.h"
#include "core/runner/ListenFFmpegThread.h"
#include "core/session/AudioCommandLine.h"
#include "core/session/CompressionSession.h"
#include "core/util/Quote.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// Padding is written in blocks of at most this many sample frames. With 2 channels of 16 bits, one
// block is 16384 bytes.
constexpr std::uint64_t kSilenceBlockSamples = 4096;
// How long a child that refused input gets to exit before it is killed, so that its last words can
// be reported.
constexpr std::chrono::milliseconds kFailedChildWait{3000};

tvx::AudioFormatFacts AudioFacts(const wxCodecInfo& info) {
    tvx::AudioFormatFacts facts;
    facts.sampleFormat = info.audioSampleFormat;
    facts.bytesPerSample = info.audioBytesPerSample;
    facts.sampleRate = info.audioSampleRate;
    facts.channels = info.audioChannels;
    facts.multiTrack = info.audioMultiTrack;
    facts.monoTracks = info.audioMonoTracks;
    facts.stereoTracks = info.audioStereoTracks;
    facts.bitrateKbps = info.audioBitrateKbps;
    facts.asPcm = info.audioAsPcm;
    facts.exported = info.audioExported;
    return facts;
}

} // namespace

// Returns true on failure. runners[kAudio] must already exist, because it is dereferenced without
// a check.
bool CompressionSession::LaunchCompression() {
    wxCodecInfo& info = *codecSettings;
    ListenFFmpegThread& audio = *runners[kAudio];

    if (info.hasAudio) {
        const tvx::AudioCommandParts parts = tvx::BuildAudioCommandParts(AudioFacts(info));
        if (!parts.widthError.empty()) {
            // The launch goes on: the render fails at its end with this reason.
            // No system call failed here: the text carries no system error.
            errorHandler->Error(
                FormatStepError(parts.widthError.utf8_string(), parts.widthErrorLine));
        }
        // The derived rates and width are written back into the settings, so later steps read the
        // same values.
        info.pcmSampleWidth = parts.pcmSampleWidth;
        info.audioStreamKbps = parts.streamKbps;
        info.audioTotalKbps = parts.totalKbps;
        // Kept for FinishAudio: the silence must match the pipe's sample layout.
        audioSampleFormat = info.audioSampleFormat;
        audioBytesPerSample = info.audioBytesPerSample;

        audioMaps = parts.audioMaps;
        audioLayoutOption = parts.layoutOption;
        // The file is named after the output with ".audio." and the extension, for example
        // ".audio.m4a". An empty result means the reason has already been reported.
        audio.outputPath = ReserveDerivedPath(wxT(".audio.") + parts.fileExtension);
        if (audio.outputPath.empty()) {
            ReportSessionError();
            return true;
        }
        // Cleared, so the input part built below ends with the codec text alone.
        extraAudioOptions.clear();
        audio.commandLine =
            tvx::BuildAudioCommandLine(audio.commandPrefix, parts, GetAudioInputPath());
        // In the exported flow, the video line takes this audio file as its second input.
        if (info.audioExported)
            audioInputPart =
                tvx::BuildAudioInputPart(parts, GetAudioInputPath(), extraAudioOptions);
    }

    logLines.push_back(wxString::Format(
        wxT("Exporting desc : \t\t %s\r\nExporting sound : \t\t %d\r\nExporting alpha : \t\t "
            "%d\r\nExpecting frames count : %ld\r\n"),
        info.summary, info.hasAudio ? 1 : 0, info.exportAlpha ? 1 : 0, long(info.frameCount)));

    if (info.hasAudio) {
        // Taken before the child starts, so that a failed render deletes only what this child
        // wrote.
        StampBeforeLaunch(kAudio);
        // The runner records why in its own handler; the host must learn that reason, not only
        // that the launch failed.
        if (audio.StartListening()) {
            ReportRunnerFailure(kAudio, wxT("The audio encoder could not be started"));
            return true;
        }
        // A width error recorded above does not fail the launch here.
        return false;
    }
    // Without audio, the result is just whether an error is already pending.
    ReportSessionError();
    return errorHandler->HasError();
}

wxString CompressionSession::GetAudioInputPath() const {
    // With no audio runner, the quoted path is that of an empty string.
    const wxString path = runners[kAudio] ? runners[kAudio]->outputPath : wxString();
    return Quote(path);
}

bool CompressionSession::WriteCompression(const void* bytes, uint32_t byteCount, int processIndex,
                                          uint64_t bytesFollowing) {
    // Writes before the launch are accepted and dropped.
    if (!running)
        return true;
    // Only the video and audio children take bytes, and only those already counted in
    // processCount. The mux never does.
    if (processIndex < 0 || processIndex >= processCount || processIndex >= kMux ||
        !runners[size_t(processIndex)]) {
        errorHandler->Error(FormatStepError("WriteCompression Wrong Thread ID", 3034));
        return false;
    }
    ListenFFmpegThread& runner = *runners[size_t(processIndex)];
    uint32_t written = 0;
    if (!runner.WriteToEncoder(bytes, byteCount, written, bytesFollowing)) {
        // A child that takes no more input has failed or died: wait for it (bounded), so that
        // the render fails with the encoder's own last words rather than a broken pipe.
        if (!runner.IsJoined()) {
            runner.exitWaitLimit = kFailedChildWait;
            runner.StopListening();
        }
        ReportRunnerFailure(processIndex,
                            wxString::Format(wxT("%s stopped taking data"), runner.title));
        return false;
    }
    // A short write is recorded as an error, but the call still returns true. The error shows up
    // through ReportSessionError and HasError.
    if (written != byteCount)
        errorHandler->Error(wxString::Format(wxT("Error line %d : trying to write %d, wrote %d\n"),
                                             3054, int(byteCount), int(written))
                                .utf8_string());
    ReportSessionError();
    return true;
}

// A second call does nothing. countHostFrames chooses between the host's declared frame count and
// the frames actually written.
void CompressionSession::FinishAudio(bool countHostFrames) {
    ListenFFmpegThread* audio = runners[kAudio].get();
    if (audioFinished || !audio || !audio->IsLaunched() || !codecSettings)
        return;
    const wxCodecInfo& info = *codecSettings;

    const std::int64_t frames = countHostFrames ? info.frameCount : framesWritten;
    Rational rate = info.frameRateRational;
    NormaliseRational(rate);
    const std::uint64_t expected =
        tvx::ExpectedAudioSamples(frames, rate.numerator, rate.denominator, info.audioSampleRate);
    // 160160 expected and 160000 delivered leave 160 samples to pad. Delivering more than expected
    // pads nothing.
    const std::uint64_t missing =
        expected > audioSamplesDelivered ? expected - audioSamplesDelivered : 0;
    logLines.push_back(wxString::Format(wxT("Host exported audio samples : \t %llu\r\nExpected "
                                            "audio samples : \t %llu\r\nAdding silenced samples : "
                                            "\t %lld\r\n"),
                                        (unsigned long long)audioSamplesDelivered,
                                        (unsigned long long)expected, (long long)missing));

    // Padding happens only when sound did arrive, no error is pending and the child still takes
    // input.
    if (missing > 0 && !noAudioArrived && info.hasAudio && !errorHandler->HasError() &&
        !audio->IsInputClosed()) {
        // Negative counts clamp to 0, which makes frameBytes 0 and skips the loop.
        const std::size_t frameBytes = std::size_t(std::max(info.audioChannels, 0)) *
                                       std::size_t(std::max(audioBytesPerSample, 0));
        std::vector<unsigned char> silence(frameBytes * kSilenceBlockSamples);
        tvx::FillSilence(silence.data(), silence.size(), audioSampleFormat, audioBytesPerSample);
        while (frameBytes > 0 && audioSamplesDelivered < expected) {
            // Missing 5000 samples are sent as 4096 and then 904. The count is added before the
            // write is made.
            const std::uint64_t count =
                std::min(expected - audioSamplesDelivered, kSilenceBlockSamples);
            audioSamplesDelivered += count;
            if (!WriteCompression(silence.data(), uint32_t(count * frameBytes), kAudio)) {
                // The audio would end short of the picture: that is a failed render (already
                // reported with the child's reason), and the child will not take more anyway.
                if (!errorHandler->HasError()) {
                    errorHandler->Error("Could not pad the audio with silence");
                    ReportSessionError();
                }
                break;
            }
        }
    }
    // Set even when the padding stopped early, so a second call does nothing.
    audioFinished = true;

    if (info.audioExported && !audio->IsInputClosed()) {
        // StopListening closes the child's input and waits for it. A false result is reported as
        // the encoder's failure.
        if (!audio->StopListening())
            ReportRunnerFailure(kAudio, wxT("The audio encoder failed"));
    }
}
