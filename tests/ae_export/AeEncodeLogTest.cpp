// The encode log beside an output is the last render's: each render replaces the log an earlier
// one left, and a file of the user's at that name stays as it is.

#include "AeExport.h"

namespace tvx::aeexporttest {
namespace {

class AeEncodeLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("TVX_FFMPEG");
        WriteConfig(scratch, "writeLog=1\n");
    }
    HostRun Render(int frames) {
        return RunAeHost({"render", "--out", scratch / "wl.mov", "--codec", "7", "--frames",
                          std::to_string(frames)},
                         scratch);
    }
    // How often the log's opening occurs in the file: one render's log holds it once.
    static size_t Renders(const std::string& log) {
        size_t count = 0;
        for (size_t at = log.find("-- Encoding Loop In "); at != std::string::npos;
             at = log.find("-- Encoding Loop In ", at + 1)) {
            ++count;
        }
        return count;
    }
    ScratchFolder scratch;
};

TEST_F(AeEncodeLogTest, EachRenderReplacesTheLastLog) {
    for (int frames : {4, 5, 6}) {
        const HostRun run = Render(frames);
        ASSERT_EQ(run.exitCode, 0) << run.errors;
    }
    EXPECT_EQ(scratch.Files(), (std::set<std::string>{"wl.mov", "wl.mov.log"}));
    const std::string log = test::ReadText(scratch / "wl.mov.log");
    EXPECT_EQ(Renders(log), 1u) << log;
    EXPECT_NE(log.find("Exported frames count : \t 6"), std::string::npos) << log;
}

TEST_F(AeEncodeLogTest, UsersFileAtTheLogsNameStays) {
    const std::string notes = "\n---------------------------------\nmy own notes\n";
    std::ofstream(scratch / "wl.mov.log", std::ios::binary) << notes;
    for (int frames : {4, 5}) {
        const HostRun run = Render(frames);
        ASSERT_EQ(run.exitCode, 0) << run.errors;
    }
    EXPECT_EQ(test::ReadText(scratch / "wl.mov.log"), notes);
    EXPECT_EQ(scratch.Files(), (std::set<std::string>{"wl.mov", "wl.mov.log", "wl.mov-1.log"}));
    const std::string log = test::ReadText(scratch / "wl.mov-1.log");
    EXPECT_EQ(Renders(log), 1u) << log;
    EXPECT_NE(log.find("Exported frames count : \t 5"), std::string::npos) << log;
}

} // namespace
} // namespace tvx::aeexporttest
