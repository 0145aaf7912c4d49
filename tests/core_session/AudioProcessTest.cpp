// The audio child through the real encoder: what the launch builds, what the padding adds, and
// what ffprobe finds in the temporary file.

#include "RenderDriver.h"
#include "core/runner/ListenFFmpegThread.h"
#include "tests/shared/DescriptorCeiling.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

using namespace tvx::test;
using namespace tvx::test::session;

std::string Joined(const std::vector<wxString>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line.utf8_string() + "\n";
    return text;
}

struct AudioRow {
    const char* name;
    int sampleFormat;
    int bytesPerSample;
    int channels;
    bool stereoTracks;
    bool monoTracks;
    const char* extension;
    const char* codec;
    int streams;
    int channelsPerStream;
};

void PrintTo(const AudioRow& c, std::ostream* os) {
    *os << c.name;
}

class AudioThroughEncoder : public testing::TestWithParam<AudioRow> {};

// The Premiere flow: 100 frames at 30000/1001 expect 160,160 samples; 150,000 arrive and the
// session pads the rest with silence before it closes the audio child.
TEST_P(AudioThroughEncoder, PadsToTheFramesLengthAndWritesTheFormat) {
    const AudioRow& row = GetParam();
    ScratchFolder folder{"tvx-session"};
    RenderSpec spec;
    spec.hostKind = 2;
    spec.frames = 100;
    spec.rateNum = 30000;
    spec.rateDen = 1001;
    spec.channels = row.channels;
    spec.sampleFormat = row.sampleFormat;
    spec.bytesPerSample = row.bytesPerSample;
    spec.multiTrack = row.stereoTracks || row.monoTracks;
    spec.stereoTracks = row.stereoTracks;
    spec.monoTracks = row.monoTracks;
    spec.audioSamples = 150000;
    RenderDriver render(spec, folder / "clip.mov");

    ASSERT_TRUE(render.LaunchAndPullAudio()) << render.LastError();
    EXPECT_FALSE(render.session->HasError()) << render.LastError();
    EXPECT_EQ(render.session->audioSamplesDelivered, 160160u);
    EXPECT_TRUE(render.session->audioFinished);
    EXPECT_NE(Joined(render.session->logLines)
                  .find("Host exported audio samples : \t 150000\r\nExpected audio samples : \t "
                        "160160\r\nAdding silenced samples : \t 10160\r\n"),
              std::string::npos)
        << Joined(render.session->logLines);

    // The audio child has exited: its file is complete.
    const fs::path audio = folder / (std::string("clip.mov.audio.") + row.extension);
    ASSERT_TRUE(fs::exists(audio)) << Joined(render.session->Runner(1)->GetOutputLines());
    const auto streams = ProbeStreams(audio, false);
    ASSERT_EQ(int(streams.size()), row.streams);
    for (int i = 0; i < row.streams; ++i) {
        const StreamFacts* stream = FindStream(streams, "audio", i);
        EXPECT_EQ(Fact(stream, "codec_name"), row.codec);
        EXPECT_EQ(Fact(stream, "channels"), std::to_string(row.channelsPerStream));
        EXPECT_EQ(Fact(stream, "sample_rate"), "48000");
        EXPECT_EQ(Fact(stream, "duration_ts"), "160160");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AudioThroughEncoder,
    testing::Values(AudioRow{"StereoS16", 2, 2, 2, false, false, "wav", "pcm_s16le", 1, 2},
                    AudioRow{"StereoS24", 2, 3, 2, false, false, "wav", "pcm_s24le", 1, 2},
                    AudioRow{"StereoF32", 3, 4, 2, false, false, "wav", "pcm_f32le", 1, 2},
                    AudioRow{"MonoU8", 1, 1, 1, false, false, "wav", "pcm_u8", 1, 1},
                    AudioRow{"FivePointOne", 2, 2, 6, false, false, "wav", "pcm_s16le", 1, 6},
                    AudioRow{"SixAsStereoTracks", 2, 2, 6, true, false, "mov", "pcm_s16le", 3, 2},
                    AudioRow{"FourMonoTracks", 2, 2, 4, false, true, "mov", "pcm_s16le", 4, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Unsigned 8-bit silence is the midpoint: a padded u8 file ends in 0x80 bytes, not in a
// full-scale step down to 0.
TEST(AudioPadding, UnsignedEightBitSilenceIsTheMidpoint) {
    ScratchFolder folder{"tvx-session"};
    RenderSpec spec;
    spec.frames = 24;
    spec.channels = 1;
    spec.sampleFormat = 1;
    spec.bytesPerSample = 1;
    spec.audioSamples = 1000;
    RenderDriver render(spec, folder / "clip.mov");
    ASSERT_TRUE(render.LaunchAndPullAudio()) << render.LastError();

    const std::string wav = ReadFile(folder / "clip.mov.audio.wav");
    ASSERT_GT(wav.size(), 48000u);
    // The last 47,000 samples are padding.
    for (size_t i = wav.size() - 47000; i < wav.size(); ++i)
        ASSERT_EQ(uint8_t(wav[i]), 0x80) << "at byte " << i;
    // The delivered samples are still there, ahead of it.
    EXPECT_EQ(uint8_t(wav[wav.size() - 48000]), 0x40);
}

TEST(AudioPadding, MoreSamplesThanExpectedAddsNothing) {
    ScratchFolder folder{"tvx-session"};
    RenderSpec spec;
    spec.frames = 24;
    spec.audioSamples = 50000;
    RenderDriver render(spec, folder / "clip.mov");
    ASSERT_TRUE(render.LaunchAndPullAudio()) << render.LastError();
    EXPECT_EQ(render.session->audioSamplesDelivered, 50000u);
    EXPECT_NE(Joined(render.session->logLines).find("Adding silenced samples : \t 0\r\n"),
              std::string::npos);
    EXPECT_EQ(Fact(FindStream(ProbeStreams(folder / "clip.mov.audio.wav", false), "audio"),
                   "duration_ts"),
              "50000");
}

TEST(AudioPadding, SecondFinishDoesNothing) {
    ScratchFolder folder{"tvx-session"};
    RenderSpec spec;
    spec.frames = 24;
    spec.audioSamples = 1000;
    RenderDriver render(spec, folder / "clip.mov");
    ASSERT_TRUE(render.LaunchAndPullAudio());
    const size_t lines = render.session->logLines.size();
    render.session->FinishAudio(true);
    render.session->FinishAudio(false);
    EXPECT_EQ(render.session->logLines.size(), lines);
    EXPECT_EQ(render.session->audioSamplesDelivered, 48000u);
}

// A failed silence write fails the session: the audio would end short of the picture. The
// audio child fails at once (an encoder that only exits 1); the padding, far larger than the pipe
// holds, then meets a closed pipe.
TEST(AudioPadding, FailedSilenceWriteIsAnErrorOfTheSession) {
    ScratchFolder folder{"tvx-session"};
    RenderSpec spec;
    spec.frames = 2400;
    RenderDriver render(spec, folder / "clip.mov");
    setenv("TVX_FFMPEG", "/bin/false", 1);
    const bool launchFailed = render.session->LaunchCodec();
    render.session->FinishAudio(true);
    unsetenv("TVX_FFMPEG");
    ASSERT_FALSE(launchFailed) << render.LastError();
    EXPECT_TRUE(render.session->HasError());
    EXPECT_NE(render.LastError().find("Audio encoding stopped taking data"), std::string::npos)
        << render.LastError();
    // The child's own reason comes with it.
    EXPECT_NE(render.LastError().find("exit code"), std::string::npos) << render.LastError();
    EXPECT_LT(render.session->audioSamplesDelivered, render.ExpectedSamples());
}

// An audio encoder that cannot be started (here: no descriptor left for its pipes) fails the
// launch with the runner's own reason in the session's error, which is what the host shows.
TEST(AudioLaunch, AnEncoderThatCannotStartGivesTheSessionItsReason) {
    ScratchFolder folder{"tvx-session"};
    RenderSpec spec;
    {
        // The encoder probe runs once per process: it must find the encoder before descriptors
        // run short.
        RenderDriver first(spec, folder / "first.mov");
        ASSERT_TRUE(first.Render()) << first.LastError();
    }
    // The fewest descriptors that let the launch reach the audio start differ with the system;
    // each allowance is tried until the start itself is what fails.
    bool reachedTheStart = false;
    for (int free = 0; free < 64 && !reachedTheStart; ++free) {
        RenderDriver render(spec, folder / ("clip" + std::to_string(free) + ".mov"));
        bool launchFailed = false;
        {
            DescriptorCeiling ceiling(free);
            launchFailed = render.session->LaunchCodec();
        }
        if (!launchFailed)
            break;
        const std::string runnerError = render.session->Runner(1)->GetErrorHandler().LastError();
        if (runnerError.find("CreatePipe") == std::string::npos)
            continue;
        reachedTheStart = true;
        EXPECT_TRUE(render.session->HasError());
        EXPECT_NE(render.LastError().find("The audio encoder could not be started"),
                  std::string::npos)
            << render.LastError();
        EXPECT_NE(render.LastError().find("ERROR WAPI    = CreatePipe."), std::string::npos)
            << render.LastError();
        render.session->EndCompression();
    }
    EXPECT_TRUE(reachedTheStart) << "no descriptor allowance made the audio start itself fail";
}

TEST(AudioWrite, BeforeTheLaunchWritesNothingAndSucceeds) {
    ScratchFolder folder{"tvx-session"};
    RenderSpec spec;
    RenderDriver render(spec, folder / "clip.mov");
    const char bytes[4] = {};
    EXPECT_TRUE(render.session->WriteCompression(bytes, 4, 1));
    EXPECT_FALSE(render.session->HasError());
    EXPECT_TRUE(folder.Names().empty());
}

TEST(AudioWrite, IndexBeyondTheStreamsIsRefused) {
    ScratchFolder folder{"tvx-session"};
    RenderSpec spec;
    spec.audio = false;
    RenderDriver render(spec, folder / "clip.mov");
    ASSERT_FALSE(render.session->LaunchCodec()) << render.LastError();
    EXPECT_EQ(render.session->processCount, 1);
    const char bytes[4] = {};
    // Left over from an unrelated call: no system call failed in the refusal, so the text
    // carries no system error at all.
    errno = ENOENT;
    EXPECT_FALSE(render.session->WriteCompression(bytes, 4, 1));
    EXPECT_EQ(render.LastError(),
              "ERROR WAPI    = WriteCompression Wrong Thread ID.\n   line = 3034");
}

// The After Effects flow encodes AAC beside the video, into an MPEG-4 file that records the
// encoder's priming; the command line names the rate per stereo pair.
TEST(AudioThroughEncoderAac, AfterEffectsWritesAac) {
    ScratchFolder folder{"tvx-session"};
    RenderSpec spec;
    spec.hostKind = 1;
    spec.frames = 24;
    RenderDriver render(spec, folder / "clip.mov");
    render.info->audioCodec = 2; // AAC
    render.info->codecKind = 1;  // H.264: AAC unless WAVE is chosen
    ASSERT_FALSE(render.session->LaunchCodec()) << render.LastError();
    EXPECT_TRUE(render.session->muxNeeded);
    EXPECT_EQ(render.session->processCount, 2);
    const wxString command = render.session->Runner(1)->commandLine;
    EXPECT_NE(command.Find(wxT("-f s16le -ar 48000  -channels 2  -guess_layout_max 2  -i -  "
                               "-c:a aac -b:a ")),
              wxNOT_FOUND)
        << command.utf8_string();
    ASSERT_TRUE(render.WriteSound(0, 48000));
    render.session->FinishAudio(true);
    render.session->CloseEncoderInputs();
    EXPECT_FALSE(render.session->HasError()) << render.LastError();
    const auto streams = ProbeStreams(folder / "clip.mov.audio.m4a", false);
    const StreamFacts* stream = FindStream(streams, "audio");
    EXPECT_EQ(Fact(stream, "codec_name"), "aac");
    EXPECT_EQ(Fact(stream, "channels"), "2");
}

} // namespace
