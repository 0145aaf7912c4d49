// ffmpeg under the metadata pass is started as every child of ffvantor is: what it gets back
// before its program runs, and what the parent says when the program cannot be run.

#include "ffvantor/SupervisedChild.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using tvx::ffvantor::RunSupervised;
using tvx::ffvantor::StopSignals;

struct SupervisedCase {
    const char* name;
    std::vector<std::string> argv;
    int exitCode;
    std::string said; // on standard error; empty: nothing of ffvantor's
};

void PrintTo(const SupervisedCase& c, std::ostream* os) {
    *os << c.name;
}

class SupervisedChildRun : public testing::TestWithParam<SupervisedCase> {};

TEST_P(SupervisedChildRun, EndsAndReportsAsItsProgramDid) {
    const SupervisedCase& c = GetParam();
    testing::internal::CaptureStderr();
    int exitCode = -1;
    {
        StopSignals signals;
        exitCode = RunSupervised(c.argv, signals).exitCode;
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exitCode, c.exitCode);
    if (c.said.empty())
        EXPECT_EQ(said.find("ffvantor:"), std::string::npos) << said;
    else
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SupervisedChildRun,
    testing::Values(
        SupervisedCase{"ExitCode", {"/bin/sh", "-c", "exit 3"}, 3, ""},
        // The stop signals stay blocked in the child, for ffvantor alone to answer: one sent to
        // the child itself (here by itself) waits and does not end it. Other signals are back
        // as they were.
        SupervisedCase{"StopSignalsStayBlockedInTheProgram",
                       {"/bin/sh", "-c", "kill -TERM $$; kill -INT $$; kill -HUP $$; exit 5"},
                       5,
                       ""},
        SupervisedCase{
            "OtherSignalsReachTheProgram", {"/bin/sh", "-c", "kill -USR1 $$"}, 128 + 10, ""},
        SupervisedCase{"MissingProgram",
                       {"/nonexistent/ffmpeg", "-version"},
                       127,
                       "ffvantor: error: cannot run /nonexistent/ffmpeg: No such file or "
                       "directory\n"},
        SupervisedCase{"NotAProgram",
                       {"/dev/null"},
                       127,
                       "ffvantor: error: cannot run /dev/null: Permission denied\n"}),
    [](const testing::TestParamInfo<SupervisedCase>& info) { return info.param.name; });

} // namespace
