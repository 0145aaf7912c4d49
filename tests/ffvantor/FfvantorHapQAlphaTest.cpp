// ffvantor encoding Hap Q Alpha with the real ffmpeg: the output is what stock ffmpeg writes of the
// same line in Hap Q, but for the codec tag; every way it can fail or be stopped ends with the
// failing stage's status, nothing left running and no output that passes for complete, unless the
// stop came once the output was finished.

#include "SessionVrText.h"
#include "platform/ChildProcess.h"
#include "tests/shared/BoxList.h"
#include "tests/shared/FfprobeReadings.h"
#include "tests/shared/FileContents.h"
#include "tests/shared/ProcessChecks.h"
#include "tests/shared/RunProgram.h"
#include "tests/shared/ScratchFolder.h"
#include "tests/shared/StockComparison.h"

#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tvx::test::ListBoxes;
using tvx::test::PacketHashes;
using tvx::test::ProbeEverything;
using tvx::test::ProbeWith;
using tvx::test::ReadFile;
using tvx::test::RunProgram;
using tvx::test::ScratchFolder;
using tvx::test::SideData;
using tvx::test::WriteExecutable;
using tvx::test::encoder::VrOptions;
using Args = std::vector<std::string>;

const std::string kFfvantor = std::string(TVX_BIN_DIR) + "/ffvantor";
constexpr int kWidth = 128, kHeight = 72;
// Where a video sample entry's depth lies, after its box header.
constexpr size_t kSampleEntryDepth = 74;

// Raw BGRA frames and a sound file (stereo unless told), as the exporter hands them to the
// encoder.
struct Sources {
    explicit Sources(const ScratchFolder& folder, int frames = 12, int channels = 2)
        : frames(folder / "frames.bgra"), sound(folder / "sound.wav") {
        RunProgram({TVX_FFMPEG_PATH, "-v", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc2=size=" + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                        ":rate=30000/1001",
                    "-frames:v", std::to_string(frames), "-pix_fmt", "bgra", "-f", "rawvideo",
                    this->frames.string()});
        RunProgram({TVX_FFMPEG_PATH, "-v", "error", "-y", "-f", "lavfi", "-i",
                    "sine=frequency=440:duration=1", "-ac", std::to_string(channels), "-c:a",
                    "pcm_s16le", sound.string()});
    }
    fs::path frames, sound;
};

// The exporter's video line for Hap Q or Hap Q Alpha, frames on standard input.
Args HapLine(const Sources& sources, const std::string& format, const Args& hapOptions,
             const fs::path& out) {
    Args line = {kFfvantor,
                 "-loglevel",
                 "error",
                 "-benchmark",
                 "-y",
                 "-nostdin",
                 "-f",
                 "rawvideo",
                 "-framerate",
                 "30000/1001",
                 "-video_size",
                 std::to_string(kWidth) + "x" + std::to_string(kHeight),
                 "-pixel_format",
                 "bgra",
                 "-i",
                 "-",
                 "-guess_layout_max",
                 "2",
                 "-i",
                 sources.sound.string(),
                 "-map",
                 "0:v:0",
                 "-map",
                 "1:a:0",
                 "-c:a",
                 "copy",
                 "-c:v",
                 "hap_tvx",
                 "-squish_stats",
                 "1",
                 "-format",
                 format,
                 "-dxt_encoder",
                 "auto"};
    line.insert(line.end(), hapOptions.begin(), hapOptions.end());
    const Args rest = {"-timecode",   "01:00:00:00",
                       "-metadata",   "adobe_alpha=straight:0x000000",
                       "-metadata:s", "encoder=Hap Q Alpha, TVX 1.12.2 4.1.103",
                       "-vf",         "setfield=prog,vflip,setsar=sar=4/3",
                       out.string()};
    line.insert(line.end(), rest.begin(), rest.end());
    return line;
}

// ffvantor started with its frames to come on standard input; its standard error collected.
class RunningEncoder {
public:
    explicit RunningEncoder(const Args& argv) {
        tvx::ChildProcess::StartStep step;
        started = child.Start(argv, step);
        if (started)
            reader = std::thread([this] {
                char buffer[4096];
                for (ptrdiff_t n; (n = child.ReadError(buffer, sizeof buffer)) > 0;)
                    errors.append(buffer, size_t(n));
            });
    }
    ~RunningEncoder() {
        child.KillAndReap();
        if (reader.joinable())
            reader.join();
    }

    // Writes the frames; false once the encoder takes no more.
    bool Feed(const std::string& bytes) {
        size_t written = 0;
        return child.WriteAll(bytes.data(), bytes.size(), written, 60s);
    }
    // Ends the input and waits for ffvantor's end; its exit code.
    std::optional<int> Finish() {
        child.CloseInput();
        if (!child.Wait(120s))
            child.KillAndReap();
        reader.join();
        return child.ExitCode();
    }

    // The writer stage: ffvantor's child that runs ffmpeg (its other child watches the host).
    // Its process start time tells it from a later process that got the same id.
    bool FindWriterStage() {
        writerPid = tvx::test::ChildRunning(child.Pid(), "ffmpeg");
        const auto stat =
            writerPid > 0 ? tvx::test::ReadProcessStat(std::to_string(writerPid)) : std::nullopt;
        writerStart = stat ? stat->startTime : 0;
        return stat.has_value();
    }
    // The writer stage is gone (or an unreaped zombie, which runs nothing).
    bool WriterGone() const {
        for (auto deadline = std::chrono::steady_clock::now() + 30s;
             std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(5ms)) {
            const auto stat = tvx::test::ReadProcessStat(std::to_string(writerPid));
            if (!stat || stat->startTime != writerStart || stat->state == 'Z')
                return true;
        }
        return false;
    }

    tvx::ChildProcess child;
    bool started = false;
    std::string errors;
    pid_t writerPid = -1;
    unsigned long long writerStart = 0;

private:
    std::thread reader;
};

// A movie passes for complete when ffprobe reads its length.
bool LooksComplete(const fs::path& file, const ScratchFolder& folder) {
    return fs::exists(file) && !ProbeEverything(file, folder)["format.duration"].empty();
}

struct WhatHapQWritesCase {
    const char* name;
    Args hapOptions;
    bool encoderTag = true; // the line names its stream's encoder tag
};

void PrintTo(const WhatHapQWritesCase& c, std::ostream* os) {
    *os << c.name;
}

class HapQAlphaOutput : public testing::TestWithParam<WhatHapQWritesCase> {};

TEST_P(HapQAlphaOutput, IsWhatHapQWritesButForTheCodecTag) {
    ScratchFolder folder{"tvx-ffvantor"};
    const Sources sources(folder);
    const std::string frames = ReadFile(sources.frames);
    std::map<std::string, std::map<std::string, std::string>> described;
    for (const std::string format : {"hap_q", "hap_q_alpha"}) {
        const fs::path out = folder / (format + ".mov");
        Args line = HapLine(sources, format, GetParam().hapOptions, out);
        if (!GetParam().encoderTag) {
            const auto tag = std::find(line.begin(), line.end(), "-metadata:s");
            line.erase(tag, tag + 2);
        }
        // Hap Q as stock ffmpeg writes it.
        setenv("TVX_STOCK_FFMPEG", format == "hap_q" ? "1" : "0", 1);
        RunningEncoder encoder(line);
        unsetenv("TVX_STOCK_FFMPEG");
        ASSERT_TRUE(encoder.started);
        EXPECT_TRUE(encoder.Feed(frames));
        ASSERT_EQ(encoder.Finish(), 0) << encoder.errors;
        EXPECT_EQ(encoder.errors, "") << "nothing to say at -loglevel error";
        described[format] = ProbeEverything(out, folder);
        // A QuickTime picture with alpha is 32 bits deep, one without 24.
        const auto entries = ListBoxes(out).OfType(format == "hap_q" ? "HapY" : "HapM");
        ASSERT_EQ(entries.size(), 1u) << format;
        EXPECT_EQ(tvx::test::BigEndian16(entries[0].payload, kSampleEntryDepth),
                  format == "hap_q" ? 24 : 32);
    }
    auto& ours = described["hap_q_alpha"];
    EXPECT_EQ(ours["streams.stream.0.codec_name"], "\"hap\"");
    EXPECT_EQ(ours["streams.stream.0.codec_tag_string"], "\"HapM\"");
    EXPECT_EQ(ours["streams.stream.0.nb_frames"], "\"12\"");
    EXPECT_EQ(ours["streams.stream.1.codec_name"], "\"pcm_s16le\"");
    EXPECT_EQ(ours["streams.stream.2.codec_tag_string"], "\"tmcd\"");
    // The encoded video itself differs; every other fact of the file is the same.
    for (const char* differs : {"streams.stream.0.codec_tag", "streams.stream.0.codec_tag_string",
                                "streams.stream.0.pix_fmt", "streams.stream.0.bit_rate",
                                "format.size", "format.bit_rate", "format.filename"}) {
        ours.erase(differs);
        described["hap_q"].erase(differs);
    }
    EXPECT_EQ(ours, described["hap_q"]);
}

INSTANTIATE_TEST_SUITE_P(
    Compressors, HapQAlphaOutput,
    testing::Values(WhatHapQWritesCase{"SnappyOneChunk", {"-compressor", "snappy"}},
                    WhatHapQWritesCase{"SnappyFourChunks",
                                       {"-compressor", "snappy", "-chunks", "4"}},
                    WhatHapQWritesCase{"Uncompressed", {"-compressor", "none"}},
                    // The stream then takes the tag ffmpeg gives it, its compressor name.
                    WhatHapQWritesCase{"WithoutEncoderTag", {"-compressor", "snappy"}, false}),
    [](const testing::TestParamInfo<WhatHapQWritesCase>& info) {
        return std::string(info.param.name);
    });

TEST(HapQAlpha, EveryFrameDecodesWithItsAlpha) {
    ScratchFolder folder{"tvx-ffvantor"};
    const Sources sources(folder);
    // Half the picture transparent: the alpha that comes back is the alpha that went in.
    std::string frames = ReadFile(sources.frames);
    for (size_t i = 0; i < frames.size(); i += 4)
        frames[i + 3] = (i / 4) % kWidth < kWidth / 2 ? 0 : char(255);
    const fs::path out = folder / "alpha.mov";
    RunningEncoder encoder(HapLine(sources, "hap_q_alpha", {"-compressor", "snappy"}, out));
    ASSERT_TRUE(encoder.started);
    EXPECT_TRUE(encoder.Feed(frames));
    ASSERT_EQ(encoder.Finish(), 0) << encoder.errors;
    const fs::path alpha = folder / "alpha.gray";
    const auto decode =
        RunProgram({TVX_FFMPEG_PATH, "-v", "error", "-xerror", "-i", out.string(), "-vf",
                    "alphaextract", "-f", "rawvideo", "-pix_fmt", "gray", alpha.string()});
    ASSERT_EQ(decode.exitCode, 0) << decode.errors;
    const std::string planes = ReadFile(alpha);
    ASSERT_EQ(planes.size(), size_t(12 * kWidth * kHeight));
    for (size_t i = 0; i < planes.size(); ++i)
        ASSERT_EQ(uint8_t(planes[i]), i % kWidth < kWidth / 2 ? 0 : 255) << "pixel " << i;
}

// Who a stop is sent to: ffvantor, its writer stage alone, or the whole process group (Ctrl-C in a
// terminal, or a session's group signal), which reaches both at once.
enum class StopTarget { Ffvantor, WriterStage, Group };

// Ways to end a run half-way: who is stopped, and the status ffvantor ends with. Hap Q (stock
// ffmpeg's encoder, the raw frames read and encoded in ffvantor) has the same writer stage.
struct StopCase {
    const char* name;
    const char* format;
    StopTarget target;
    int signal;
    int exitCode;
    const char* says; // on standard error, "" when ffvantor has no chance to speak
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class HapQAlphaStopped : public testing::TestWithParam<StopCase> {};

TEST_P(HapQAlphaStopped, LeavesNothingRunningAndNoFinishedFile) {
    const StopCase& c = GetParam();
    ScratchFolder folder{"tvx-ffvantor"};
    const Sources sources(folder, 1);
    const std::string frame = ReadFile(sources.frames);
    const fs::path out = folder / "stopped.mov";
    // With the metadata the encoder writes after ffmpeg: none of it may follow a stop.
    Args options = VrOptions(8);
    options.insert(options.end(), {"-compressor", "snappy"});
    RunningEncoder encoder(HapLine(sources, c.format, options, out));
    ASSERT_TRUE(encoder.started);
    // Frames until the writer stage (started once the first frame is in) has begun the output:
    // the run is under way.
    for (int n = 0; n < 2000 && (!fs::exists(out) || fs::file_size(out) == 0); ++n)
        ASSERT_TRUE(encoder.Feed(frame)) << encoder.errors;
    ASSERT_TRUE(fs::exists(out));
    ASSERT_TRUE(encoder.FindWriterStage());
    const pid_t stopped = c.target == StopTarget::WriterStage ? encoder.writerPid
                          : c.target == StopTarget::Group     ? -encoder.child.Pid()
                                                              : encoder.child.Pid();
    kill(stopped, c.signal);
    // The caller goes on writing frames as the session would, until the encoder takes no more.
    for (int n = 0; n < 2000 && encoder.Feed(frame); ++n) {
    }
    EXPECT_EQ(encoder.Finish(), c.exitCode) << encoder.errors;
    EXPECT_NE(encoder.errors.find(c.says), std::string::npos) << encoder.errors;
    EXPECT_TRUE(encoder.WriterGone());
    EXPECT_TRUE(tvx::test::GroupEnded(encoder.child.Pid(), 30s)) << "ffvantor left a process";
    EXPECT_FALSE(LooksComplete(out, folder));
    EXPECT_TRUE(ListBoxes(out).OfType("st3d").empty());
}

constexpr const char* kWriterKilled =
    "; the writer stage was killed before it finished the output.";

INSTANTIATE_TEST_SUITE_P(
    Stops, HapQAlphaStopped,
    testing::Values(
        StopCase{"WriterStageKilled", "hap_q_alpha", StopTarget::WriterStage, SIGKILL,
                 128 + SIGKILL, "writing the file failed: ffmpeg ended with exit code 137"},
        StopCase{"FfvantorTerminated", "hap_q_alpha", StopTarget::Ffvantor, SIGTERM, 128 + SIGTERM,
                 "ffvantor: stopped by signal 15; the writer stage was killed before it finished "
                 "the output."},
        StopCase{"FfvantorInterrupted", "hap_q_alpha", StopTarget::Ffvantor, SIGINT, 128 + SIGINT,
                 "ffvantor: stopped by signal 2;"},
        StopCase{"FfvantorHungUp", "hap_q_alpha", StopTarget::Ffvantor, SIGHUP, 128 + SIGHUP,
                 "ffvantor: stopped by signal 1;"},
        StopCase{"FfvantorKilled", "hap_q_alpha", StopTarget::Ffvantor, SIGKILL, 128 + SIGKILL, ""},
        // The writer stage gets the same signal as ffvantor; it must not finish the output on it.
        StopCase{"GroupInterrupted", "hap_q_alpha", StopTarget::Group, SIGINT, 128 + SIGINT,
                 kWriterKilled},
        StopCase{"GroupTerminated", "hap_q_alpha", StopTarget::Group, SIGTERM, 128 + SIGTERM,
                 kWriterKilled},
        StopCase{"GroupHungUp", "hap_q_alpha", StopTarget::Group, SIGHUP, 128 + SIGHUP,
                 kWriterKilled},
        StopCase{"HapQWriterStageKilled", "hap_q", StopTarget::WriterStage, SIGKILL, 128 + SIGKILL,
                 "hap: writing the file failed: ffmpeg ended with exit code 137"},
        StopCase{"HapQFfvantorTerminated", "hap_q", StopTarget::Ffvantor, SIGTERM, 128 + SIGTERM,
                 "ffvantor: stopped by signal 15; the writer stage was killed before it finished "
                 "the output."},
        StopCase{"HapQFfvantorKilled", "hap_q", StopTarget::Ffvantor, SIGKILL, 128 + SIGKILL, ""},
        StopCase{"HapQGroupInterrupted", "hap_q", StopTarget::Group, SIGINT, 128 + SIGINT,
                 kWriterKilled}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// A stop signal that reaches the writer stage alone is not ffvantor's decision: the writer stage
// neither finishes the output early on it nor ends, and the run ends with every frame.
class WriterStageSignalled : public testing::TestWithParam<int> {};

TEST_P(WriterStageSignalled, GoesOnToTheLastFrame) {
    ScratchFolder folder{"tvx-ffvantor"};
    const Sources sources(folder);
    const std::string frames = ReadFile(sources.frames);
    const size_t half = frames.size() / 2;
    const fs::path out = folder / "signalled.mov";
    RunningEncoder encoder(HapLine(sources, "hap_q_alpha", {"-compressor", "snappy"}, out));
    ASSERT_TRUE(encoder.started);
    ASSERT_TRUE(encoder.Feed(frames.substr(0, half)));
    for (auto deadline = std::chrono::steady_clock::now() + 60s;
         (!fs::exists(out) || fs::file_size(out) == 0) &&
         std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(5ms)) {
    }
    ASSERT_TRUE(fs::exists(out)) << encoder.errors;
    ASSERT_TRUE(encoder.FindWriterStage());
    ASSERT_EQ(kill(encoder.writerPid, GetParam()), 0);
    EXPECT_TRUE(encoder.Feed(frames.substr(half)));
    ASSERT_EQ(encoder.Finish(), 0) << encoder.errors;
    EXPECT_EQ(ProbeEverything(out, folder)["streams.stream.0.nb_frames"], "\"12\"");
}

INSTANTIATE_TEST_SUITE_P(StopSignals, WriterStageSignalled,
                         testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

// An ffmpeg for the writer stage that runs the real one as its own child and then, its output
// written, waits `pause` before it ends; it says when the real one ended in `ended`.
std::string WriteSlowWriterStage(const fs::path& folder, const std::string& pause) {
    const fs::path script = folder / "ffmpeg";
    WriteExecutable(script, "#!/bin/sh\n" TVX_FFMPEG_PATH " \"$@\"\nstatus=$?\ntouch '" +
                                (folder / "ended").string() + "'\nsleep " + pause +
                                "\nexit $status\n");
    return script.string();
}

struct LateStopCase {
    const char* name;
    bool vrMetadata;
    const char* says;
};

void PrintTo(const LateStopCase& c, std::ostream* os) {
    *os << c.name;
}

class StoppedAfterTheOutput : public testing::TestWithParam<LateStopCase> {
protected:
    void TearDown() override { unsetenv("TVX_FFMPEG"); }
};

// The stop comes once every frame is in and the writer stage has finished the output: the file is
// complete and stays so, and ffvantor says so and what it left undone.
TEST_P(StoppedAfterTheOutput, SaysTheFileIsCompleteAndWhatWasLeftUndone) {
    const LateStopCase& c = GetParam();
    ScratchFolder folder{"tvx-ffvantor"};
    const Sources sources(folder);
    fs::create_directory(folder / "stage");
    setenv("TVX_FFMPEG", WriteSlowWriterStage(folder / "stage", "3").c_str(), 1);
    const fs::path out = folder / "late.mov";
    Args options = c.vrMetadata ? VrOptions(6) : Args();
    options.insert(options.end(), {"-compressor", "snappy"});
    Args line = HapLine(sources, "hap_q_alpha", options, out);
    if (!c.vrMetadata) {
        const auto alphaTag = std::find(line.begin(), line.end(), "-metadata");
        line.erase(alphaTag, alphaTag + 2);
    }
    RunningEncoder encoder(line);
    ASSERT_TRUE(encoder.started);
    EXPECT_TRUE(encoder.Feed(ReadFile(sources.frames)));
    encoder.child.CloseInput();
    for (auto deadline = std::chrono::steady_clock::now() + 60s;
         !fs::exists(folder / "stage" / "ended") && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(5ms)) {
    }
    ASSERT_TRUE(fs::exists(folder / "stage" / "ended")) << encoder.errors;
    kill(encoder.child.Pid(), SIGTERM);
    EXPECT_EQ(encoder.Finish(), 128 + SIGTERM) << encoder.errors;
    EXPECT_NE(encoder.errors.find("ffvantor: stopped by signal 15 after the writer stage had "
                                  "finished the output; '" +
                                  out.string() + "' is complete" + c.says),
              std::string::npos)
        << encoder.errors;
    EXPECT_EQ(encoder.errors.find("killed"), std::string::npos) << encoder.errors;
    EXPECT_EQ(ProbeEverything(out, folder)["streams.stream.0.nb_frames"], "\"12\"");
    EXPECT_TRUE(ListBoxes(out).OfType("sv3d").empty());
    EXPECT_TRUE(tvx::test::GroupEnded(encoder.child.Pid(), 30s)) << "ffvantor left a process";
}

INSTANTIATE_TEST_SUITE_P(
    LateStops, StoppedAfterTheOutput,
    testing::Values(LateStopCase{"NothingLeftToDo", false, "."},
                    LateStopCase{"MetadataLeftOut", true,
                                 ", but the VR video metadata and the alpha tag did not go into "
                                 "it."}),
    [](const testing::TestParamInfo<LateStopCase>& info) { return std::string(info.param.name); });

// ffvantor killed without a chance to clean up: an ffmpeg that outlives it (here the writer
// stage's own child, which the system does not kill with ffvantor) reads an input that breaks
// off, and does not finish the output on it.
class StandInKilled : public testing::Test {
protected:
    void TearDown() override { unsetenv("TVX_FFMPEG"); }
};

TEST_F(StandInKilled, LeavesAWriterStageThatCannotFinishTheOutput) {
    ScratchFolder folder{"tvx-ffvantor"};
    const Sources sources(folder, 1);
    const std::string frame = ReadFile(sources.frames);
    fs::create_directory(folder / "stage");
    setenv("TVX_FFMPEG", WriteSlowWriterStage(folder / "stage", "0").c_str(), 1);
    const fs::path out = folder / "killed.mov";
    RunningEncoder encoder(HapLine(sources, "hap_q_alpha", {"-compressor", "snappy"}, out));
    ASSERT_TRUE(encoder.started);
    for (int n = 0; n < 2000 && (!fs::exists(out) || fs::file_size(out) == 0); ++n)
        ASSERT_TRUE(encoder.Feed(frame)) << encoder.errors;
    ASSERT_TRUE(fs::exists(out));
    kill(encoder.child.Pid(), SIGKILL);
    EXPECT_EQ(encoder.Finish(), 128 + SIGKILL);
    // The orphaned ffmpeg ends on its own, in ffvantor's process group.
    EXPECT_TRUE(tvx::test::GroupEnded(encoder.child.Pid(), 30s)) << "an ffmpeg runs on";
    EXPECT_FALSE(LooksComplete(out, folder));
}

// --- The metadata stock ffmpeg cannot write, on a Hap Q Alpha line ---

struct MetadataCase {
    const char* name;
    int vrMode;          // the session's VR mode
    int ambisonicLayout; // -1: stereo sound, no spatial audio
    bool faststart;
    size_t v1Boxes;     // uuid
    size_t v2Boxes;     // sv3d
    const char* stereo; // ffprobe's "Stereo 3D" type, "" for none
};

void PrintTo(const MetadataCase& c, std::ostream* os) {
    *os << c.name;
}

class HapQAlphaMetadata : public testing::TestWithParam<MetadataCase> {};

TEST_P(HapQAlphaMetadata, IsWrittenIntoTheHapMovieAfterFfmpeg) {
    const MetadataCase& c = GetParam();
    ScratchFolder folder{"tvx-ffvantor"};
    const Sources sources(folder, 12, c.ambisonicLayout < 0 ? 2 : 4);
    const std::string frames = ReadFile(sources.frames);
    Args options = {"-compressor", "snappy"};
    if (c.faststart)
        options.insert(options.end(), {"-movflags", "+faststart"});
    Args vrOptions = VrOptions(c.vrMode, c.ambisonicLayout < 0 ? 0 : 4, c.ambisonicLayout);
    vrOptions.insert(vrOptions.end(), options.begin(), options.end());
    const fs::path plain = folder / "plain.mov";
    const fs::path vr = folder / "vr.mov";
    for (const auto& [out, hapOptions] : {std::pair{plain, options}, std::pair{vr, vrOptions}}) {
        RunningEncoder encoder(HapLine(sources, "hap_q_alpha", hapOptions, out));
        ASSERT_TRUE(encoder.started);
        EXPECT_TRUE(encoder.Feed(frames));
        ASSERT_EQ(encoder.Finish(), 0) << encoder.errors;
        EXPECT_EQ(encoder.errors, "") << "nothing to say at -loglevel error";
    }

    auto described = ProbeEverything(vr, folder);
    EXPECT_EQ(described["streams.stream.0.codec_tag_string"], "\"HapM\"");
    EXPECT_EQ(described["streams.stream.0.nb_frames"], "\"12\"");
    EXPECT_EQ(PacketHashes(vr), PacketHashes(plain));
    const auto boxes = ListBoxes(vr);
    EXPECT_FALSE(boxes.broken);
    EXPECT_EQ(boxes.OfType("uuid").size(), c.v1Boxes);
    EXPECT_EQ(boxes.OfType("sv3d").size(), c.v2Boxes);
    EXPECT_EQ(boxes.OfType("st3d").size(), c.v2Boxes > 0 && *c.stereo ? 1u : 0u);
    EXPECT_EQ(boxes.OfType("SA3D").size(), c.ambisonicLayout < 0 ? 0u : 1u);
    EXPECT_EQ(boxes.OfType("keys").size(), 1u);
    const auto side = SideData(vr);
    ASSERT_TRUE(side.count("Spherical Mapping"));
    if (*c.stereo) {
        ASSERT_TRUE(side.count("Stereo 3D"));
        EXPECT_EQ(side.at("Stereo 3D").at("type"), c.stereo);
    } else {
        EXPECT_FALSE(side.count("Stereo 3D"));
    }
    // Both runs carry the exporter's alpha tag.
    for (const fs::path& file : {plain, vr}) {
        EXPECT_EQ(
            ProbeWith(file, {"-show_entries", "format_tags=adobe_alpha", "-of", "csv=p=0"}).report,
            "straight:0x000000\n");
    }
    // Fast start kept: the movie box stays in front of the media.
    std::vector<std::string> order;
    for (const auto& box : boxes.boxes) {
        if (box.path == box.type && (box.type == "moov" || box.type == "mdat"))
            order.push_back(box.type);
    }
    EXPECT_EQ(order, c.faststart ? (std::vector<std::string>{"moov", "mdat"})
                                 : (std::vector<std::string>{"mdat", "moov"}));
    EXPECT_EQ(folder.Names(),
              (std::set<std::string>{"frames.bgra", "sound.wav", plain.filename(), vr.filename()}));
}

INSTANTIATE_TEST_SUITE_P(Modes, HapQAlphaMetadata,
                         testing::Values(MetadataCase{"Vr360Mono", 3, -1, false, 1, 0, ""},
                                         MetadataCase{"Vr180TopBottomAmbisonicFaststart", 8, 1,
                                                      true, 0, 1, "top and bottom"}),
                         [](const testing::TestParamInfo<MetadataCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(HapQAlphaMetadata, StoppedHalfWayLeavesTheMovieAsEncodedAndNothingRunning) {
    ScratchFolder folder{"tvx-ffvantor"};
    const Sources sources(folder);
    const fs::path encoded = folder / "encoded.mov";
    const fs::path stopped = folder / "stopped.mov";
    const Args snappy = {"-compressor", "snappy"};
    // The same line without the metadata options: what ffmpeg writes before the rewrite.
    Args plain = HapLine(sources, "hap_q_alpha", snappy, encoded);
    const auto alphaTag = std::find(plain.begin(), plain.end(), "-metadata");
    plain.erase(alphaTag, alphaTag + 2);
    Args withMetadata = VrOptions(6);
    withMetadata.insert(withMetadata.end(), snappy.begin(), snappy.end());
    for (const auto& [out, line] :
         {std::pair{encoded, plain},
          std::pair{stopped, HapLine(sources, "hap_q_alpha", withMetadata, stopped)}}) {
        const bool stopsHalfWay = out == stopped;
        const std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
        if (stopsHalfWay) {
            // A stop signal the moment the rewrite has appended the new movie box and flushes.
            setenv("LD_PRELOAD", TVX_STOP_ON_FSYNC, 1);
            // The sanitizers' runtime wants to come first; the preloaded library does here.
            setenv("ASAN_OPTIONS", (asan + ":verify_asan_link_order=0").c_str(), 1);
        }
        RunningEncoder encoder(line);
        unsetenv("LD_PRELOAD");
        asan.empty() ? unsetenv("ASAN_OPTIONS") : setenv("ASAN_OPTIONS", asan.c_str(), 1);
        ASSERT_TRUE(encoder.started);
        EXPECT_TRUE(encoder.Feed(ReadFile(sources.frames)));
        if (!stopsHalfWay) {
            ASSERT_EQ(encoder.Finish(), 0) << encoder.errors;
            continue;
        }
        EXPECT_EQ(encoder.Finish(), 128 + SIGTERM) << encoder.errors;
        EXPECT_NE(encoder.errors.find("ffvantor: stopped by signal 15 before the VR video "
                                      "metadata and the alpha tag went into '" +
                                      stopped.string() + "'; the file stays as it was encoded."),
                  std::string::npos)
            << encoder.errors;
        EXPECT_TRUE(tvx::test::GroupEnded(encoder.child.Pid(), 30s)) << "ffvantor left a process";
    }
    // Undone to the last byte: the movie as ffmpeg finished it, and nothing beside it.
    EXPECT_EQ(ReadFile(stopped), ReadFile(encoded));
    EXPECT_TRUE(ListBoxes(stopped).OfType("sv3d").empty());
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"frames.bgra", "sound.wav", encoded.filename(),
                                                     stopped.filename()}));
}

struct FailureCase {
    const char* name;
    std::function<Args(const Sources&, const fs::path& out)> line;
    int exitCode;
    const char* says;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class HapQAlphaFailure : public testing::TestWithParam<FailureCase> {
protected:
    void TearDown() override { unsetenv("TVX_FFMPEG"); }
};

TEST_P(HapQAlphaFailure, EndsWithTheFailingStagesStatus) {
    ScratchFolder folder{"tvx-ffvantor"};
    const Sources sources(folder);
    const fs::path out = folder / "failed.mov";
    RunningEncoder encoder(GetParam().line(sources, out));
    ASSERT_TRUE(encoder.started);
    encoder.Feed(ReadFile(sources.frames));
    EXPECT_EQ(encoder.Finish(), GetParam().exitCode) << encoder.errors;
    EXPECT_NE(encoder.errors.find(GetParam().says), std::string::npos) << encoder.errors;
    EXPECT_FALSE(fs::exists(out));
}

Args Replaced(Args line, const std::string& from, const std::string& to) {
    std::replace(line.begin(), line.end(), from, to);
    return line;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, HapQAlphaFailure,
    testing::Values(
        FailureCase{"OutputFolderMissing",
                    [](const Sources& s, const fs::path& out) {
                        return HapLine(s, "hap_q_alpha", {}, out.parent_path() / "none" / "x.mov");
                    },
                    1, "writing the file failed: ffmpeg ended with exit code 1"},
        FailureCase{"FramesInAnUnknownLayout",
                    [](const Sources& s, const fs::path& out) {
                        return Replaced(HapLine(s, "hap_q_alpha", {}, out), "bgra", "nosuch");
                    },
                    1, "ffvantor: error: Hap Q Alpha: the frames cannot be read"},
        FailureCase{"FilterThatDoesNotExist",
                    [](const Sources& s, const fs::path& out) {
                        return Replaced(HapLine(s, "hap_q_alpha", {}, out),
                                        "setfield=prog,vflip,setsar=sar=4/3", "nosuchfilter");
                    },
                    1,
                    "ffvantor: error: Hap Q Alpha: the video filter \"nosuchfilter\" is "
                    "not supported"},
        FailureCase{"ChunksOutOfRange",
                    [](const Sources& s, const fs::path& out) {
                        return HapLine(s, "hap_q_alpha", {"-chunks", "100"}, out);
                    },
                    1, "-chunks must be a whole number from 1 to 64"},
        FailureCase{"FfmpegMissing",
                    [](const Sources& s, const fs::path& out) {
                        setenv("TVX_FFMPEG", "/nonexistent/ffmpeg", 1);
                        return HapLine(s, "hap_q_alpha", {}, out);
                    },
                    127, "cannot run /nonexistent/ffmpeg"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(HapQAlpha, FailingHalfWayLeavesNoFinishedFile) {
    // From frame 40 on the filters halve the width: the encoder stops there, once the writer
    // stage has begun the output.
    ScratchFolder folder{"tvx-ffvantor"};
    const Sources sources(folder, 60);
    const fs::path out = folder / "halfway.mov";
    Args line = HapLine(sources, "hap_q_alpha", {}, out);
    std::replace(line.begin(), line.end(), std::string("setfield=prog,vflip,setsar=sar=4/3"),
                 std::string("scale=w='128-64*gte(n\\,40)':h=72:eval=frame"));
    RunningEncoder encoder(line);
    ASSERT_TRUE(encoder.started);
    const std::string frames = ReadFile(sources.frames);
    const size_t frameBytes = frames.size() / 60;
    ASSERT_TRUE(encoder.Feed(frames.substr(0, 40 * frameBytes)));
    for (auto deadline = std::chrono::steady_clock::now() + 60s;
         !fs::exists(out) && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(5ms)) {
    }
    ASSERT_TRUE(fs::exists(out)) << encoder.errors;
    encoder.Feed(frames.substr(40 * frameBytes));
    EXPECT_EQ(encoder.Finish(), 1) << encoder.errors;
    EXPECT_NE(encoder.errors.find("a frame of 64x72 came after frames of 128x72"),
              std::string::npos)
        << encoder.errors;
    EXPECT_FALSE(LooksComplete(out, folder));
}

} // namespace
