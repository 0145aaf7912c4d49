// The encode log beside an output is the last render's: each render replaces the log an earlier
// one left, a file of the user's at that name stays as it is, and renders running at once keep
// their logs and reports apart. A log goes only to a folder the user gave, and the error box names
// it only when it could be written.

#include "AeExport.h"
#include "tests/shared/DyingEncoder.h"
#include "tests/shared/EncodeLogReports.h"
#include "tests/shared/SmallDisk.h"

namespace tvx::test::output_module {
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
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

TEST_F(AeEncodeLogTest, EachRenderReplacesTheLastLog) {
    for (int frames : {4, 5, 6}) {
        const HostRun run = Render(frames);
        ASSERT_EQ(run.exitCode, 0) << run.errors;
    }
    EXPECT_EQ(scratch.Names(), (std::set<std::string>{"wl.mov", "wl.mov.log"}));
    const std::string log = test::ReadFile(scratch / "wl.mov.log");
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
    EXPECT_EQ(test::ReadFile(scratch / "wl.mov.log"), notes);
    EXPECT_EQ(scratch.Names(), (std::set<std::string>{"wl.mov", "wl.mov.log", "wl.mov-1.log"}));
    const std::string log = test::ReadFile(scratch / "wl.mov-1.log");
    EXPECT_EQ(Renders(log), 1u) << log;
    EXPECT_NE(log.find("Exported frames count : \t 5"), std::string::npos) << log;
}

// One item with a .mov and a .mp4 module of one name: the two renders run side by side in one
// process, and each chooses its report files while the other's encoders start. Each log holds the
// reports of its own encoders, under names no other render used.
TEST_F(AeEncodeLogTest, TwoModulesOfOneItemKeepTheirReportsApart) {
    const HostRun run =
        RunAeHost({"render", "--out", scratch / "comp.mov", "--codec", "7", "--frames", "4",
                   "--audio", "2", "--module", "mp4:3:" + (scratch / "comp.mp4").string()},
                  scratch);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(scratch.Names(),
              (std::set<std::string>{"comp.mov", "comp.mov.log", "comp.mp4", "comp.mp4.log"}));
    // Video, sound and the mux.
    ExpectLogsKeepTheirReportsApart(scratch.Path(), {"comp.mov.log", "comp.mp4.log"}, 3);
}

// A render engine without a home: a render refused at its start says why and leaves no log in
// the working folder, nor anywhere else.
TEST_F(AeEncodeLogTest, NoHomeLeavesNoLogInTheWorkingFolder) {
    fs::create_directories(scratch.Path() / "cwd");
    const auto run =
        test::RunProgram({"/usr/bin/env", "-C", scratch / "cwd", "-u", "HOME", "-u",
                          "XDG_CONFIG_HOME", std::string(TVX_BIN_DIR) + "/tvx-ae-host", "render",
                          "--out", scratch / "missing/comp.mov", "--frames", "2"});
    ASSERT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(
        run.errors.find("Cannot write into the output folder " + (scratch / "missing").string()),
        std::string::npos)
        << run.errors;
    EXPECT_EQ(run.errors.find("LastLog.txt"), std::string::npos) << run.errors;
    EXPECT_EQ(scratch.Names(), std::set<std::string>{"cwd"});
    EXPECT_TRUE(fs::is_empty(scratch.Path() / "cwd"));
}

// The disk fills during the render (another program took the space): the log cannot be written,
// and the user, told where it would be, is told that it is not there and why; no empty or cut log
// stays.
TEST_F(AeEncodeLogTest, LogThatCannotBeWrittenOnAFullDiskIsNotNamed) {
    const std::string disk = scratch / "disk";
    fs::create_directories(disk);
    const std::string encoder = WriteDiskFillingEncoder(scratch / "filling-ffmpeg", disk);
    const std::string listing = scratch / "listing";
    const auto run = test::RunProgram(test::OnSmallDisk(
        disk, "2m", listing,
        {"/usr/bin/env", "TVX_FFMPEG=" + encoder, std::string(TVX_BIN_DIR) + "/tvx-ae-host",
         "render", "--out", disk + "/comp.mov", "--codec", "7", "--frames", "12", "--audio", "2"}));
    if (!fs::exists(listing))
        GTEST_SKIP() << "no file system of its own can be mounted here: " << run.errors;
    ASSERT_EQ(run.exitCode, 1) << run.errors;
    const std::string box = "Tessavox Error: ";
    const size_t last = run.errors.rfind(box);
    ASSERT_NE(last, std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.substr(last + box.size())
                  .rfind("Error occured while encoding, the log file could not be written : \n" +
                             disk + "/comp.mov.log\r\nNo space left on device",
                         0),
              0u)
        << run.errors;
    const std::string left = test::ReadFile(listing);
    EXPECT_EQ(left.find("comp.mov.log"), std::string::npos) << left;
}

} // namespace
} // namespace tvx::test::output_module
