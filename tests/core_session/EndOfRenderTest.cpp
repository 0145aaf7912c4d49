// Whole renders through the real encoder, driven at the session's level as each host adapter
// drives it: what lands at the output path, what ffprobe finds in it, and what stays beside it.

#include "RenderDriver.h"
#include "core/runner/ListenFFmpegThread.h"
#include "platform/DesktopOpen.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

using namespace tvx::test;
using namespace tvx::test::session;

using Names = std::set<std::string>;

std::string Joined(const std::vector<wxString>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line.utf8_string() + "\n";
    return text;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// What every finished ProRes 422 HQ render holds: the video as rendered and a time code track.
void ExpectProResHq(const std::vector<StreamFacts>& streams, int frames) {
    const StreamFacts* video = FindStream(streams, "video");
    EXPECT_EQ(Fact(video, "codec_name"), "prores");
    EXPECT_EQ(Fact(video, "profile"), "HQ");
    EXPECT_EQ(Fact(video, "width"), "64");
    EXPECT_EQ(Fact(video, "height"), "48");
    EXPECT_EQ(Fact(video, "r_frame_rate"), "24/1");
    EXPECT_EQ(Fact(video, "nb_read_frames"), std::to_string(frames));
    EXPECT_TRUE(Contains(Fact(video, "tag:encoder"), "TVX")) << Fact(video, "tag:encoder");
    const StreamFacts* timecode = FindStream(streams, "data");
    EXPECT_EQ(Fact(timecode, "codec_tag_string"), "tmcd");
}

void ExpectStereoPcm(const std::vector<StreamFacts>& streams, uint64_t samples) {
    const StreamFacts* audio = FindStream(streams, "audio");
    EXPECT_EQ(Fact(audio, "codec_name"), "pcm_s16le");
    EXPECT_EQ(Fact(audio, "channels"), "2");
    EXPECT_EQ(Fact(audio, "sample_rate"), "48000");
    EXPECT_EQ(Fact(audio, "duration_ts"), std::to_string(samples));
    EXPECT_EQ(FindStream(streams, "audio", 1), nullptr);
}

// Premiere: the audio is a PCM file first, which the video child takes as its second input; no
// mux runs, the audio file goes, the log tells the story.
TEST(EndOfRender, PremiereProResWithPcmTakenAsSecondInput) {
    ScratchFolder folder{"tvx-session"};
    RenderSpec spec;
    spec.hostKind = 2;
    spec.writeLog = true;
    RenderDriver render(spec, folder / "clip.mov");
    ASSERT_TRUE(render.Render()) << render.LastError();

    const auto streams = ProbeStreams(folder / "clip.mov");
    ExpectProResHq(streams, 12);
    ExpectStereoPcm(streams, 24000);
    EXPECT_EQ(folder.Names(), (Names{"clip.mov", "clip.mov.log"}));
    ExpectQuadrants(folder / "clip.mov", 64, 48);

    const std::string log = ReadFile(folder / "clip.mov.log");
    EXPECT_TRUE(Contains(log, "\n-- Encoding Loop In Premiere Pro ")) << log;
    EXPECT_TRUE(Contains(log, "\nTessavox 1.12.2\n"));
    EXPECT_TRUE(Contains(log, "\r\nExported frames count : \t 12\r\nExpected : \t \t 12"));
    EXPECT_TRUE(Contains(log, "Audio content generated before video : muxing done with video "
                              "compression, deleting audio file."));
    EXPECT_TRUE(Contains(log, "\n-- Video Encoding \n"));
    EXPECT_TRUE(Contains(log, render.session->Runner(0)->commandLine.utf8_string()));
    EXPECT_TRUE(Contains(log, render.session->Runner(1)->commandLine.utf8_string()));
    // The mux never ran in this flow: no section for it. The encoder said nothing.
    EXPECT_FALSE(Contains(log, "\n-- AV Muxing "));
    EXPECT_FALSE(Contains(log, "\n-- Errors in ffvantor "));
}

// After Effects: sound chunks arrive between the frames, the audio child runs beside the video
// child, and a stream-copy mux joins the two temporary files at the end.
TEST(EndOfRender, AfterEffectsProResMuxedByStreamCopy) {
    ScratchFolder folder{"tvx-session"};
    RenderSpec spec;
    spec.hostKind = 1;
    spec.writeLog = true;
    RenderDriver render(spec, folder / "clip.mov");
    ASSERT_TRUE(render.Render()) << render.LastError();

    EXPECT_EQ(render.session->processCount, 3);
    const auto streams = ProbeStreams(folder / "clip.mov");
    ExpectProResHq(streams, 12);
    ExpectStereoPcm(streams, 24000);
    EXPECT_EQ(folder.Names(), (Names{"clip.mov", "clip.mov.log"}));
    ExpectQuadrants(folder / "clip.mov", 64, 48);

    const std::string muxLine = render.session->Runner(2)->commandLine.utf8_string();
    EXPECT_TRUE(Contains(muxLine, "-c:v copy")) << muxLine;
    EXPECT_TRUE(Contains(muxLine, "-c:a copy")) << muxLine;
    EXPECT_TRUE(Contains(muxLine, "clip.mov.video.mov")) << muxLine;
    EXPECT_TRUE(Contains(muxLine, "clip.mov.audio.wav")) << muxLine;
    const std::string log = ReadFile(folder / "clip.mov.log");
    EXPECT_TRUE(Contains(log, "Rendering done. Muxing...")) << log;
    EXPECT_TRUE(Contains(log, "\n-- AV Muxing \n---------------------------------\n" + muxLine))
        << log;
    EXPECT_TRUE(Contains(log, "Deleting Temporary Files :\n"));
}

// After Effects with an audio track that never delivered a sample: the video temporary file
// becomes the output.
TEST(EndOfRender, AfterEffectsWithoutSoundRenamesTheVideo) {
    ScratchFolder folder{"tvx-session"};
    RenderSpec spec;
    spec.hostKind = 1;
    spec.deliverSound = false;
    spec.writeLog = true;
    RenderDriver render(spec, folder / "clip.mov");
    ASSERT_TRUE(render.Render()) << render.LastError();

    EXPECT_TRUE(render.session->noAudioArrived);
    const auto streams = ProbeStreams(folder / "clip.mov");
    ExpectProResHq(streams, 12);
    EXPECT_EQ(FindStream(streams, "audio"), nullptr);
    EXPECT_EQ(folder.Names(), (Names{"clip.mov", "clip.mov.log"}));
    EXPECT_TRUE(Contains(ReadFile(folder / "clip.mov.log"),
                         "Rendering done without audio content.\nCancelling muxing, renaming "
                         "video file to final output name."));
}

// An animated GIF takes no audio: the audio child still ran (the launch cannot know), and its
// file must not outlive the render.
TEST(EndOfRender, AnimatedGifLeavesOnlyTheGif) {
    for (int hostKind : {1, 2}) {
        SCOPED_TRACE(hostKind);
        ScratchFolder folder{"tvx-session"};
        RenderSpec spec;
        spec.hostKind = hostKind;
        spec.codecKind = 15;
        RenderDriver render(spec, folder / "clip.mov");
        ASSERT_TRUE(render.Render()) << render.LastError();

        EXPECT_EQ(folder.Names(), (Names{"clip.gif"}));
        const auto streams = ProbeStreams(folder / "clip.gif");
        const StreamFacts* video = FindStream(streams, "video");
        EXPECT_EQ(Fact(video, "codec_name"), "gif");
        EXPECT_EQ(Fact(video, "width"), "64");
        EXPECT_EQ(Fact(video, "height"), "48");
        EXPECT_EQ(Fact(video, "nb_read_frames"), "12");
        EXPECT_EQ(FindStream(streams, "audio"), nullptr);
        // Four flat colours fit any palette exactly enough to be told apart.
        ExpectQuadrants(folder / "clip.gif", 64, 48);
    }
}

TEST(EndOfRender, WithoutWriteLogLeavesNoLogAndNoReports) {
    ScratchFolder folder{"tvx-session"};
    RenderSpec spec;
    spec.hostKind = 1;
    RenderDriver render(spec, folder / "clip.mov");
    ASSERT_TRUE(render.Render()) << render.LastError();
    EXPECT_EQ(folder.Names(), (Names{"clip.mov"}));
    EXPECT_FALSE(render.session->logWritten);
}

// The output folder opens through the one desktop opener, even after a failed render.
TEST(EndOfRender, OpenDirEndOpensTheOutputFolder) {
    std::vector<std::string> opened;
    auto previous = tvx::SetDesktopOpener([&](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    for (bool fail : {false, true}) {
        ScratchFolder folder{"tvx-session"};
        RenderSpec spec;
        spec.openDirEnd = true;
        spec.audio = false;
        spec.codecKind = 1;
        spec.container = 3;
        spec.height = fail ? 49 : 48; // odd height for 4:2:0 fails the launch
        RenderDriver render(spec, folder / "clip.mp4");
        EXPECT_EQ(render.Render(), !fail) << render.LastError();
        ASSERT_FALSE(opened.empty());
        EXPECT_TRUE(fs::equivalent(fs::path(opened.back()), folder.Path())) << opened.back();
        opened.clear();
    }
    tvx::SetDesktopOpener(previous);
}

// --- Every codec kind encodes a short render for real. ---

struct CodecRow {
    const char* name;
    int codecKind;
    int container; // 2 MOV, 3 MP4
    bool alpha;
    const char* extension;
    const char* codecName;
    const char* profile; // "" when not checked
    const char* tag;     // codec tag ("" when not checked)
    const char* pixFmt;
};

void PrintTo(const CodecRow& c, std::ostream* os) {
    *os << c.name;
}

class EveryCodec : public testing::TestWithParam<CodecRow> {};

TEST_P(EveryCodec, EncodesAShortRender) {
    const CodecRow& row = GetParam();
    ScratchFolder folder{"tvx-session"};
    RenderSpec spec;
    spec.hostKind = 1;
    spec.codecKind = row.codecKind;
    spec.container = row.container;
    spec.frames = 6;
    const std::string name = std::string("clip.") + (row.container == 3 ? "mp4" : "mov");
    RenderDriver render(spec, folder / name);
    render.info->exportAlpha = row.alpha;
    ASSERT_TRUE(render.Render()) << render.LastError();

    const fs::path output = folder / (std::string("clip.") + row.extension);
    EXPECT_EQ(folder.Names(), (Names{output.filename().string()}));
    const auto streams = ProbeStreams(output);
    const StreamFacts* video = FindStream(streams, "video");
    EXPECT_EQ(Fact(video, "codec_name"), row.codecName);
    if (*row.profile) {
        EXPECT_EQ(Fact(video, "profile"), row.profile);
    }
    if (*row.tag) {
        EXPECT_EQ(Fact(video, "codec_tag_string"), row.tag);
    }
    EXPECT_EQ(Fact(video, "pix_fmt"), row.pixFmt);
    EXPECT_EQ(Fact(video, "nb_read_frames"), "6");
    if (row.codecKind != 15) {
        EXPECT_NE(FindStream(streams, "audio"), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EveryCodec,
    testing::Values(
        CodecRow{"H264", 1, 3, false, "mp4", "h264", "High", "avc1", "yuv420p"},
        // RGB H.264 decodes to planar RGB.
        CodecRow{"H264Rgb", 2, 3, false, "mp4", "h264", "High 4:4:4 Predictive", "avc1", "gbrp"},
        CodecRow{"H265", 3, 3, false, "mp4", "hevc", "Main", "", "yuv420p"},
        CodecRow{"ProRes422Proxy", 4, 2, false, "mov", "prores", "Proxy", "apco", "yuv422p10le"},
        CodecRow{"ProRes422Lt", 5, 2, false, "mov", "prores", "LT", "apcs", "yuv422p10le"},
        CodecRow{"ProRes422Standard", 6, 2, false, "mov", "prores", "Standard", "apcn",
                 "yuv422p10le"},
        CodecRow{"ProRes422Hq", 7, 2, false, "mov", "prores", "HQ", "apch", "yuv422p10le"},
        // The ProRes decoder gives 4444 profiles at 12 bits.
        CodecRow{"ProRes4444", 8, 2, true, "mov", "prores", "4444", "ap4h", "yuva444p12le"},
        CodecRow{"Hap", 9, 2, false, "mov", "hap", "", "Hap1", "rgb0"},
        CodecRow{"HapAlpha", 9, 2, true, "mov", "hap", "", "Hap5", "rgba"},
        CodecRow{"HapQ", 10, 2, false, "mov", "hap", "", "HapY", "rgb0"},
        CodecRow{"HapQAlpha", 10, 2, true, "mov", "hap", "", "HapM", "rgba"},
        CodecRow{"ProRes4444Light", 11, 2, false, "mov", "prores", "4444", "ap4h", "yuv444p12le"},
        CodecRow{"ProRes4444Xq", 12, 2, false, "mov", "prores", "XQ", "ap4x", "yuv444p12le"},
        CodecRow{"ProRes422Ultra", 13, 2, false, "mov", "prores", "HQ", "apch", "yuv422p10le"},
        CodecRow{"H264YouTube", 14, 3, false, "mp4", "h264", "High", "avc1", "yuv420p"},
        CodecRow{"AnimatedGif", 15, 2, false, "gif", "gif", "", "", "bgra"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Failure rows. ---

// A frame of another size than the first is refused, never written into a stream the encoder
// reads as the first frame's size; the render fails with the reason.
TEST(EndOfRenderFailure, FrameOfAnotherSizeIsRefused) {
    ScratchFolder folder{"tvx-session"};
    RenderSpec spec;
    spec.hostKind = 2;
    RenderDriver render(spec, folder / "clip.mov");
    ASSERT_TRUE(render.LaunchAndPullAudio());
    ASSERT_TRUE(render.WriteFrame(0));
    const auto smaller = QuadrantFrame(32, 48, false, true);
    render.session->PrepareFrameConversion(32, 48, 32 * 4, 1, smaller.data(), true, true,
                                           FramePixelKind::Bgra8);
    EXPECT_FALSE(render.session->WriteFrames());
    EXPECT_EQ(render.session->framesWritten, 1);
    EXPECT_TRUE(Contains(render.LastError(), "differs from the first frame")) << render.LastError();
    render.session->EndCompression();
    EXPECT_EQ(folder.Names(), (Names{"clip.mov.log"}));
}

// 4:2:0 cannot carry an odd height: the launch of the video child fails with the reason, the
// log is written, nothing is left under the output name.
TEST(EndOfRenderFailure, OddSizeForYuv420) {
    ScratchFolder folder{"tvx-session"};
    RenderSpec spec;
    spec.codecKind = 1;
    spec.container = 3;
    spec.height = 49;
    RenderDriver render(spec, folder / "clip.mp4");
    EXPECT_FALSE(render.Render());
    EXPECT_TRUE(Contains(render.LastError(), "Height cannot be odd ! (Pixel Format : YUV420)\n49 "
                                             "is odd ! But you can use 48 or 50"))
        << render.LastError();
    EXPECT_EQ(folder.Names(), (Names{"clip.mp4.log"}));
    const std::string log = ReadFile(folder / "clip.mp4.log");
    EXPECT_TRUE(Contains(log, "Height cannot be odd !")) << log;
    EXPECT_TRUE(Contains(log, "Exported frames count : \t 0"));
}

// A render that fails before its video child starts never touches a file that was already at
// the output path: it is the user's, not this render's.
TEST(EndOfRenderFailure, FailureBeforeTheVideoStartsLeavesAnExistingFileAlone) {
    ScratchFolder folder{"tvx-session"};
    {
        std::ofstream precious(folder / "clip.mp4", std::ios::binary);
        precious << "an earlier render";
    }
    RenderSpec spec;
    spec.codecKind = 1;
    spec.container = 3;
    spec.height = 49;
    RenderDriver render(spec, folder / "clip.mp4");
    EXPECT_FALSE(render.Render());
    EXPECT_EQ(ReadFile(folder / "clip.mp4"), "an earlier render");
    // The audio file this render's own audio child wrote is gone.
    EXPECT_EQ(folder.Names(), (Names{"clip.mp4", "clip.mp4.log"}));
}

// The encoder dies in the middle of the render: the render fails with the child's reason and
// no truncated file stays under the final name.
TEST(EndOfRenderFailure, EncoderDyingMidRenderLeavesNoTruncatedOutput) {
    ScratchFolder folder{"tvx-session"};
    RenderSpec spec;
    spec.hostKind = 2;
    spec.codecKind = 7;
    spec.frames = 40;
    RenderDriver render(spec, folder / "clip.mov");
    ASSERT_TRUE(render.LaunchAndPullAudio()) << render.LastError();
    bool ok = true;
    for (int i = 0; ok && i < 20; ++i)
        ok = render.WriteFrame(i);
    ASSERT_TRUE(ok) << render.LastError();
    ASSERT_GT(EncodersWriting((folder / "clip.mov").string(), true), 0)
        << render.session->Runner(0)->commandLine.utf8_string() << "\n"
        << Joined(render.session->Runner(0)->GetOutputLines()) << render.LastError();
    for (int i = 20; ok && i < spec.frames; ++i)
        ok = render.WriteFrame(i);
    if (!ok)
        render.session->LogAndReport(wxT("Write video frames error"));
    render.session->EndCompression();

    EXPECT_TRUE(render.session->HasError());
    EXPECT_TRUE(Contains(render.LastError(), "Video Encoding")) << render.LastError();
    EXPECT_FALSE(fs::exists(folder / "clip.mov"));
    EXPECT_EQ(folder.Names(), (Names{"clip.mov.log"}));
}

// A mux that fails keeps the complete temporary files, the only copy of the rendered data, and
// says where they are.
TEST(EndOfRenderFailure, FailedMuxKeepsTheTemporaryFilesAndNamesThem) {
    ScratchFolder folder{"tvx-session"};
    RenderSpec spec;
    spec.hostKind = 1;
    RenderDriver render(spec, folder / "clip.mov");
    // The final name is taken by a folder once the render runs: the muxer cannot write there.
    render.afterLaunch = [&] { fs::create_directory(folder / "clip.mov"); };
    EXPECT_FALSE(render.Render());

    const std::string error = render.LastError();
    EXPECT_TRUE(Contains(error, "Muxing failed")) << error;
    EXPECT_TRUE(Contains(error, (folder / "clip.mov.video.mov").string())) << error;
    EXPECT_TRUE(Contains(error, (folder / "clip.mov.audio.wav").string())) << error;
    ExpectProResHq(ProbeStreams(folder / "clip.mov.video.mov"), 12);
    ExpectStereoPcm(ProbeStreams(folder / "clip.mov.audio.wav"), 24000);
    const std::string log = ReadFile(folder / "clip.mov.log");
    EXPECT_TRUE(Contains(log, "clip.mov.video.mov")) << log;
    EXPECT_TRUE(Contains(log, "\n-- AV Muxing ")) << log;
    EXPECT_TRUE(fs::is_directory(folder / "clip.mov"));
}

// An ffmpeg that ends its run on `cut` (the file its last argument names) without a word and with
// exit status 0, having left half of the file: as a disk that filled at the end leaves a movie
// whose movie box never reached it. Every other run is the real one's.
std::string WriteSilentlyCuttingFfmpeg(const fs::path& script, const fs::path& cut) {
    WriteExecutable(script, "#!/bin/sh\n"
                            "for last; do :; done\n" TVX_FFMPEG_PATH " \"$@\" || exit $?\n"
                            "if [ \"$last\" = '" +
                                cut.string() +
                                "' ]; then\n"
                                "  size=$(stat -c %s \"$last\")\n"
                                "  truncate -s $((size / 2)) \"$last\"\n"
                                "fi\n");
    return script.string();
}

class SilentlyUnfinished : public testing::Test {
protected:
    void TearDown() override { unsetenv("TVX_FFMPEG"); }
    ScratchFolder folder{"tvx-session"};
};

// The video encoder writes the output itself: a half file under the output's name is a failed
// render, and it goes.
TEST_F(SilentlyUnfinished, OutputTheVideoEncoderLeftHalfWrittenFailsTheRender) {
    setenv("TVX_FFMPEG", WriteSilentlyCuttingFfmpeg(folder / "ffmpeg", folder / "clip.mov").c_str(),
           1);
    RenderSpec spec;
    spec.hostKind = 2;
    RenderDriver render(spec, folder / "clip.mov");
    EXPECT_FALSE(render.Render());
    const std::string error = render.LastError();
    EXPECT_TRUE(Contains(error, "its output file is not complete (it ")) << error;
    EXPECT_FALSE(fs::exists(folder / "clip.mov"));
    EXPECT_EQ(folder.Names(), (Names{"clip.mov.log", "ffmpeg"}));
}

// The muxer writes the output: the complete temporary files stay, named, and the half file goes.
TEST_F(SilentlyUnfinished, OutputTheMuxerLeftHalfWrittenKeepsTheTemporaryFiles) {
    setenv("TVX_FFMPEG", WriteSilentlyCuttingFfmpeg(folder / "ffmpeg", folder / "clip.mov").c_str(),
           1);
    RenderSpec spec;
    spec.hostKind = 1;
    RenderDriver render(spec, folder / "clip.mov");
    EXPECT_FALSE(render.Render());
    const std::string error = render.LastError();
    EXPECT_TRUE(Contains(error, "Muxing failed")) << error;
    EXPECT_TRUE(Contains(error, "its output file is not complete (it ")) << error;
    EXPECT_TRUE(Contains(error, (folder / "clip.mov.video.mov").string())) << error;
    EXPECT_FALSE(fs::exists(folder / "clip.mov"));
    ExpectProResHq(ProbeStreams(folder / "clip.mov.video.mov"), 12);
    ExpectStereoPcm(ProbeStreams(folder / "clip.mov.audio.wav"), 24000);
}

// A streaming render whose sound never came has the muxer copy its video into the output; when
// that fails, the video file stays, named in the error, and the soundless audio file goes.
TEST(EndOfRenderFailure, FailedCopyOfAStreamingVideoKeepsTheVideoFile) {
    ScratchFolder folder{"tvx-session"};
    RenderSpec spec;
    spec.hostKind = 1;
    spec.deliverSound = false;
    RenderDriver render(spec, folder / "clip.mov");
    render.info->streaming = true;
    render.afterLaunch = [&] { fs::create_directory(folder / "clip.mov"); };
    EXPECT_FALSE(render.Render());

    const std::string error = render.LastError();
    EXPECT_TRUE(Contains(error, "Muxing failed")) << error;
    EXPECT_TRUE(Contains(error, (folder / "clip.mov.video.mov").string())) << error;
    ExpectProResHq(ProbeStreams(folder / "clip.mov.video.mov"), 12);
    EXPECT_EQ(folder.Names(), (Names{"clip.mov", "clip.mov.log", "clip.mov.video.mov"}));
    EXPECT_TRUE(Contains(ReadFile(folder / "clip.mov.log"), "movie box in front"));
}

} // namespace
