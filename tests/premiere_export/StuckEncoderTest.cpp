// An encoder that neither reads nor exits, and a host that dies: no export hangs for ever, and
// no encoder lives on without its host.

#include "tests/shared/EndToEnd.h"

#include <chrono>
#include <csignal>

namespace tvx::test::exporter {
namespace {

using namespace std::chrono_literals;

class StuckEncoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stands in for ffmpeg behind the encoder: says who it is, then only sleeps.
        setenv("TVX_FFMPEG",
               WriteScript(scratch, "sleeping-ffmpeg",
                           "echo $$ >> '" + pids + "'\nexec sleep 100000\n")
                   .c_str(),
               1);
    }
    void TearDown() override { unsetenv("TVX_FFMPEG"); }

    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
    const std::string pids = scratch / "encoders.pids";
};

// After its input is closed, an encoder quiet for a minute is hung: the export fails saying so,
// well within two minutes, and nothing of it is left running.
TEST_F(StuckEncoderTest, SleepingEncoderFailsTheExportAndIsEnded) {
    const auto start = std::chrono::steady_clock::now();
    const auto run = RunHost({"--out", scratch / "clip.mov", "--codec", "7", "--width", "160",
                              "--height", "90", "--frames", "4", "--audio", "2"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, 120s);
    ASSERT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find("ffvantor (Audio encoding) neither wrote anything nor used the "
                              "processor for 60 s"),
              std::string::npos)
        << run.errors;
    const std::vector<pid_t> encoders = ReadPids(pids);
    ASSERT_FALSE(encoders.empty());
    for (const pid_t pid : encoders)
        EXPECT_TRUE(GroupEnded(pid, 5s)) << "encoder " << pid << " still runs";
    EXPECT_FALSE(fs::exists(scratch / "clip.mov"));
}

// The host killed in the middle of an export: its encoders end within seconds instead of living
// on without it.
TEST_F(StuckEncoderTest, EncodersEndWhenTheirHostIsKilled) {
    BackgroundExport host({"--out", scratch / "clip.mov", "--codec", "7", "--width", "160",
                           "--height", "90", "--frames", "4", "--audio", "2"});
    ASSERT_TRUE(host.started);
    ASSERT_TRUE(WaitForFile(pids));
    std::this_thread::sleep_for(200ms); // the encoder is running its stand-in
    kill(host.host.Pid(), SIGKILL);
    std::string errors;
    EXPECT_EQ(host.Finish(errors), 128 + SIGKILL);
    const std::vector<pid_t> encoders = ReadPids(pids);
    ASSERT_FALSE(encoders.empty());
    for (const pid_t pid : encoders)
        EXPECT_TRUE(GroupEnded(pid, 5s)) << "encoder " << pid << " outlived its host";
}

} // namespace
} // namespace tvx::test::exporter
