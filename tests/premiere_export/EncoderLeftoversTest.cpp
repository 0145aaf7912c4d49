// An encoder that leaves a process behind holding its error output must not hold up the end of
// a finished export, and what it left must not outlive the export.

#include "tests/shared/EndToEnd.h"

#include <chrono>

namespace tvx::test::exporter {
namespace {

using namespace std::chrono_literals;

class EncoderLeftoversTest : public ::testing::Test {
protected:
    void TearDown() override { unsetenv("TVX_FFMPEG"); }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

// The encoder does its work, then leaves a process behind that keeps its standard error open
// for two minutes. The export ends well before that, whole, and the process is ended.
TEST_F(EncoderLeftoversTest, ProcessLeftBehindDoesNotHoldUpTheExport) {
    const std::string wrapper = scratch / "leaving-ffmpeg";
    const std::string leftList = scratch / "left.pids";
    std::ofstream(wrapper) << "#!/bin/sh\n" TVX_FFMPEG_PATH " \"$@\"\n"
                              "status=$?\n"
                              "sleep 120 &\n"
                              "echo $! >> '"
                           << leftList
                           << "'\n"
                              "exit $status\n";
    chmod(wrapper.c_str(), 0755);
    setenv("TVX_FFMPEG", wrapper.c_str(), 1);

    const auto start = std::chrono::steady_clock::now();
    const auto run = RunHost({"--out", scratch / "clip.mov", "--codec", "7", "--width", "160",
                              "--height", "90", "--frames", "5", "--audio", "2"});
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_LT(took, 60s) << "the export waited for what its encoder left behind";
    const auto video = StreamsOfType(Probe(scratch / "clip.mov", scratch), "video");
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0].at("nb_frames"), "5");

    const std::vector<pid_t> left = ReadPids(leftList);
    for (const pid_t pid : left)
        EXPECT_TRUE(ProcessEnded(pid)) << "process " << pid << " outlived the export";
    EXPECT_EQ(left.size(), 2u) << "one left behind by the audio encoder, one by the video encoder";
}

} // namespace
} // namespace tvx::test::exporter
