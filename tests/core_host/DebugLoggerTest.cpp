/*
 * Tests the process-wide debug logger. It checks that the logger starts at level 5 with both
 * outputs off and prints nothing, and that each field of a line prefix is padded or cut to a fixed
 * width. It also checks that one error line reaches standard error and the log file identically.
 * The logger state is a single shared object, so a test that switches it on holds a LoggerSwitch
 * to turn it off again.
 */
#include "core/host/DebugLogger.h"

#include "tests/shared/FileContents.h"
#include "tests/shared/ScratchFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Puts the process-wide logger back as the product keeps it: off.
class LoggerSwitch {
public:
    // Runs at the end of the test even when a failed assertion returns early, so later tests in
    // the same process still find the logger off.
    ~LoggerSwitch() {
        tvx::LoggerState& state = tvx::GetLoggerState();
        state.level = tvx::kLogLevelOff;
        state.fileOutput = false;
        state.debuggerOutput = false;
        state.logFilePath.clear();
    }
};

TEST(DebugLogger, OffByDefaultWritesNothing) {
    const tvx::LoggerState& state = tvx::GetLoggerState();
    EXPECT_EQ(state.level, 5);
    EXPECT_FALSE(state.fileOutput);
    EXPECT_FALSE(state.debuggerOutput);
    testing::internal::CaptureStderr();
    WriteErrorLogLine("GetModuleFileName failed, error = 2", "ovHost", "GetDylibParentFolderPath");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The source field keeps only the file name, without directory or ".cpp", for both slash kinds. It
// is then padded or cut to 15 characters.
TEST(DebugLogger, PrefixFields) {
    EXPECT_EQ(tvx::BuildLogPrefix(1500, 4, 123, 3, "C:\\src\\ovHost.cpp"),
              "1500|ERR  |123  |~3 |ovHost         | ");
    EXPECT_EQ(tvx::FormatProcessorTag(12), "~12");
    EXPECT_EQ(tvx::FormatThreadId(1234567), "1234567");
    EXPECT_EQ(tvx::FormatSourceName("/src/a_very_long_source_name.cpp"), "a_very_long_sou");
    EXPECT_EQ(tvx::FormatSourceName("ovHost"), "ovHost         ");
    EXPECT_EQ(std::string(tvx::LogLevelNames[5]), "DESACTIVATED");
}

TEST(DebugLogger, ErrorLevelWritesOneLineToEachOutput) {
    LoggerSwitch restore;
    tvx::LoggerState& state = tvx::GetLoggerState();
    const tvx::test::ScratchFolder folder("tvx-debug-logger-test");
    const auto path = folder / "log.txt";
    state.level = 4;
    state.debuggerOutput = true;
    state.fileOutput = true;
    state.logFilePath = path.string();
    testing::internal::CaptureStderr();
    // The text's "%" must come through literally, and the source path is shortened to the same
    // padded name the prefix test shows.
    WriteErrorLogLine("100% failed", "/src/ovHost.cpp", "GetDylibParentFolderPath");
    const std::string line = testing::internal::GetCapturedStderr();
    EXPECT_EQ(tvx::test::ReadFile(path), line);
    EXPECT_NE(line.find("|ERR  |"), std::string::npos);
    EXPECT_NE(line.find("|ovHost         | GetDylibParentFolderPath|100% failed\n"),
              std::string::npos)
        << line;
}

} // namespace
