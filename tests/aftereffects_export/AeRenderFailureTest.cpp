// Renders that must fail, or stop early, each saying why, with the host's books balanced and
// nothing left under the output's name that the render did not finish.

#include "AeExport.h"
#include "tests/shared/DyingEncoder.h"

namespace tvx::test::output_module {
namespace {

enum class Leftovers {
    Nothing, // not even an encode log: the render never started
    LogOnly, // the encode log, nothing under the output name
};

struct FailureCase {
    const char* name;
    std::vector<std::string> args;
    bool dyingEncoder;
    std::vector<const char*> errorTexts;
    Leftovers leftovers;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class RenderFailureTest : public ::testing::TestWithParam<FailureCase> {
protected:
    void TearDown() override { unsetenv("TVX_FFMPEG"); }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

TEST_P(RenderFailureTest, FailsClearlyAndWritesNothingUnderTheOutputName) {
    const FailureCase& c = GetParam();
    if (c.dyingEncoder) {
        setenv("TVX_FFMPEG", test::WriteDyingEncoder(scratch / "dying-ffmpeg").c_str(), 1);
    } else {
        unsetenv("TVX_FFMPEG");
    }
    std::vector<std::string> args = {"render",   "--out", scratch / "clip.mov", "--codec", "7",
                                     "--frames", "24"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const HostRun run = RunAeHost(args, scratch);
    EXPECT_EQ(run.exitCode, 1) << "failed, with the host's books balanced\n" << run.errors;
    EXPECT_EQ(run.errors.find("unbalanced"), std::string::npos) << run.errors;
    for (const char* text : c.errorTexts) {
        EXPECT_NE(run.errors.find(text), std::string::npos) << "missing \"" << text << "\" in\n"
                                                            << run.errors;
    }
    std::set<std::string> files = scratch.Names();
    files.erase("dying-ffmpeg");
    if (c.leftovers == Leftovers::Nothing) {
        EXPECT_TRUE(files.empty()) << *files.begin();
    } else {
        EXPECT_EQ(files, std::set<std::string>{"clip.mov.log"});
    }
}

using Args = std::vector<std::string>;
using Texts = std::vector<const char*>;

INSTANTIATE_TEST_SUITE_P(
    Failures, RenderFailureTest,
    ::testing::Values(
        FailureCase{"ThreeByteSamples", Args{"--sample-size", "3"}, false,
                    Texts{"3-byte samples", "StartAdding of output module 1 answered 1"},
                    Leftovers::Nothing},
        FailureCase{"FourChannels", Args{"--audio", "4"}, false,
                    Texts{"4 channels", "StartAdding of output module 1 answered 1"},
                    Leftovers::Nothing},
        FailureCase{"DoubleFloatSamples", Args{"--sample-encoding", "float", "--sample-size", "2"},
                    false, Texts{"floating-point sound in 2-byte samples"}, Leftovers::Nothing},
        FailureCase{"WorldOneWiderThanTheOutput", Args{"--world-size", "321x180"}, false,
                    Texts{"frame of 321 x 180 for an output of 320 x 180",
                          "AddFrame of output module 1 answered 1 at frame 0"},
                    Leftovers::LogOnly},
        FailureCase{"EncoderDiesMidRender", Args{"--audio", "2"}, true,
                    Texts{"simulated encoder crash", "AddFrame of output module 1 answered 1"},
                    Leftovers::LogOnly},
        // The session fails at its end, and says so to After Effects there.
        FailureCase{"NoFramesWriteNoFile", Args{"--frames", "0"}, false,
                    Texts{"its output file was not written", "EndAdding answered 1"},
                    Leftovers::LogOnly},
        // A comp with sound and no picture: the sound is refused, and the reason carries no
        // system error, since no system call failed.
        FailureCase{"SoundWithoutPicture",
                    Args{"--width", "0", "--height", "0", "--sound", "before"}, false,
                    Texts{"ERROR WAPI    = WriteCompression Wrong Thread ID.\n   line = 3034",
                          "AddSoundChunk answered 1"},
                    Leftovers::LogOnly},
        // Every frame fits into the pipe before the encoder fails: only the end can tell.
        FailureCase{"EncoderFailsAfterTheLastFrame",
                    Args{"--frames", "2", "--width", "64", "--height", "48", "--audio", "2"}, true,
                    Texts{"simulated encoder crash", "EndAdding answered 1"}, Leftovers::LogOnly},
        FailureCase{"NoMemoryForThePixelBuffer", Args{"--fail", "AEGP_NewMemHandle@3"}, false,
                    Texts{"Can't initiate memory 460800", "AddFrame of output module 1 answered 1"},
                    Leftovers::LogOnly}),
    [](const auto& info) { return std::string(info.param.name); });

// A host call of a frame, sound or end callback that fails mid-render: the render is a failure,
// with no short movie under the output's name and nothing else of it but the encode log.
struct CallbackFailureCase {
    const char* name;
    const char* failure;
    const char* hostComplaint;
    const char* reason;
};

void PrintTo(const CallbackFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class CallbackFailureTest : public ::testing::TestWithParam<CallbackFailureCase> {
protected:
    void SetUp() override { unsetenv("TVX_FFMPEG"); }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

TEST_P(CallbackFailureTest, EndsTheRenderAsAFailure) {
    const CallbackFailureCase& c = GetParam();
    const HostRun run = RunAeHost(
        {"render", "--out", scratch / "o.mov", "--frames", "3", "--fail", c.failure}, scratch);
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_EQ(run.errors.find("unbalanced"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(c.hostComplaint), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(c.reason), std::string::npos) << run.errors;
    EXPECT_EQ(scratch.Names(), std::set<std::string>{"o.mov.log"});
    EXPECT_NE(test::ReadFile(scratch / "o.mov.log").find(c.reason), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    HostCalls, CallbackFailureTest,
    ::testing::Values(
        CallbackFailureCase{"OptionsOfTheSecondFrame", "AEGP_GetOutSpecOptionsHandle@6",
                            "AddFrame of output module 1 answered 17 at frame 1",
                            "Render frame error : After Effects answered 17 when the output "
                            "module's options were opened"},
        CallbackFailureCase{"OptionsLockAfterASoundChunk", "AEGP_LockMemHandle@12",
                            "AddSoundChunk answered 17",
                            "Write sound error : After Effects answered 17 when the output "
                            "module's options were opened"},
        // The end itself cannot read the options: the render still ends, as a failure.
        CallbackFailureCase{"OptionsOfTheEnd", "AEGP_GetOutSpecOptionsHandle@10",
                            "EndAdding answered 1",
                            "Render end error : After Effects answered 17 when the output "
                            "module's options were opened"}),
    [](const auto& info) { return std::string(info.param.name); });

// An ffmpeg whose mux (the two temporaries joined, video copied) fails; any other line runs the
// real one.
std::string WriteFailingMuxer(const std::string& path) {
    // The mux copies the video from the temporary file; the writer stage of ffvantor's own
    // encoding copies it too, but from the movie it is handed through its standard input.
    std::ofstream(path) << "#!/bin/sh\n"
                           "case \"$*\" in\n"
                           "*\"-i pipe:0\"*) exec " TVX_FFMPEG_PATH " \"$@\";;\n"
                           "*\"-c:v copy\"*) echo 'simulated mux failure' >&2; exit 1;;\n"
                           "*) exec " TVX_FFMPEG_PATH " \"$@\";;\n"
                           "esac\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

// A file from an earlier render at the output's name is not this render's output: a failed render
// leaves it alone and the failure reaches the host, which does not count the old file as this
// render's; a good render replaces it.
TEST(StaleOutputTest, OnlyAFileThisRenderWroteCounts) {
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
    const std::string clip = scratch / "clip.mov";
    const std::vector<std::string> args = {"render", "--out",    clip, "--codec",
                                           "7",      "--frames", "6"};

    std::ofstream(clip) << "stale";
    setenv("TVX_FFMPEG", WriteFailingMuxer(scratch / "failing-mux").c_str(), 1);
    const HostRun failed = RunAeHost(args, scratch);
    unsetenv("TVX_FFMPEG");
    EXPECT_EQ(failed.exitCode, 1) << failed.errors;
    EXPECT_NE(failed.errors.find("simulated mux failure"), std::string::npos) << failed.errors;
    EXPECT_NE(failed.errors.find("EndAdding answered 1"), std::string::npos) << failed.errors;
    EXPECT_EQ(test::ReadFile(clip), "stale");

    const HostRun replaced = RunAeHost(args, scratch);
    EXPECT_EQ(replaced.exitCode, 0) << replaced.errors;
    EXPECT_EQ(test::StreamsOfType(test::Probe(clip, scratch), "video").size(), 1u);
}

TEST(RenderCancelTest, StoppedRenderIsAValidFileOfTheFramesRendered) {
    unsetenv("TVX_FFMPEG");
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
    const HostRun run =
        RunAeHost({"render", "--out", scratch / "cut.mov", "--codec", "7", "--frames", "48",
                   "--fps", "24", "--cancel-after", "10", "--sound-fraction", "0.1"},
                  scratch);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(scratch.Names(), std::set<std::string>{"cut.mov"});
    const auto streams = test::Probe(scratch / "cut.mov", scratch);
    const auto video = test::StreamsOfType(streams, "video");
    const auto audio = test::StreamsOfType(streams, "audio");
    ASSERT_EQ(video.size(), 1u);
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(video[0].at("nb_frames"), "10");
    // A tenth of the 48 frames' sound came; the file has ten frames' worth at 48 kHz.
    EXPECT_EQ(SamplesDelivered(run), 9600);
    EXPECT_EQ(audio[0].at("nb_frames"), "20000");
    EXPECT_EQ(test::ReadFrame(scratch / "cut.mov", 9, 320, 180, scratch).frameNumber, 9u);
}

// A render the user stopped before its first frame (and so before any sound, unless the sound
// comes first) has not failed and wrote nothing: no error, nothing beside the output, and an
// encode log only when logs are on.
struct StopCase {
    const char* name;
    bool writeLog;
    const char* sound; // when the sound chunks come
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class RenderStoppedBeforeTheFirstFrameTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(RenderStoppedBeforeTheFirstFrameTest, IsNoFailureAndLeavesNothing) {
    unsetenv("TVX_FFMPEG");
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
    if (GetParam().writeLog) {
        WriteConfig(scratch, "writeLog=1\n");
    }
    const HostRun run =
        RunAeHost({"render", "--out", scratch / "stop.mov", "--codec", "7", "--frames", "48",
                   "--cancel-after", "0", "--sound", GetParam().sound},
                  scratch);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors.find("Error"), std::string::npos) << run.errors;
    if (GetParam().writeLog) {
        ASSERT_EQ(scratch.Names(), std::set<std::string>{"stop.mov.log"});
        const std::string log = test::ReadFile(scratch / "stop.mov.log");
        EXPECT_NE(log.find("stopped before its first frame"), std::string::npos) << log;
        EXPECT_EQ(log.find("was not written:"), std::string::npos) << log;
    } else {
        EXPECT_TRUE(scratch.Names().empty()) << *scratch.Names().begin();
    }
}

INSTANTIATE_TEST_SUITE_P(Logs, RenderStoppedBeforeTheFirstFrameTest,
                         ::testing::Values(StopCase{"LogOff", false, "interleaved"},
                                           StopCase{"LogOn", true, "interleaved"},
                                           StopCase{"AfterTheSoundCame", false, "before"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::test::output_module
