// An output the render could not write is refused when the render starts, with the reason,
// before any frame is rendered; what lies at the output path stays as it was.

#include "AeExport.h"
#include "tests/shared/UnwritableFile.h"

namespace tvx::test::output_module {
namespace {

// One way the output path can be taken, with the reason text the host's errors must contain when
// the render is refused.
struct UnwritableCase {
    const char* name;
    const char* atTheOutput; // "folder" or "immutable file"
    const char* reason;
};

void PrintTo(const UnwritableCase& c, std::ostream* os) {
    *os << c.name;
}

class AeUnwritableOutputTest : public ::testing::TestWithParam<UnwritableCase> {
protected:
    void SetUp() override { unsetenv("TVX_FFMPEG"); }
    // Clears the immutable flag after every case, including a failed one, so the file can be
    // removed afterwards.
    void TearDown() override { SetImmutable(scratch / "clip.mov", false); }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

TEST_P(AeUnwritableOutputTest, RefusedAtStartWithTheReason) {
    const UnwritableCase& c = GetParam();
    const std::string out = scratch / "clip.mov";
    const std::string earlier = "an earlier render\n";
    if (std::string(c.atTheOutput) == "folder") {
        fs::create_directory(out);
    } else {
        std::ofstream(out) << earlier;
        // Without the flag the file would stay writable and the render would succeed, so the case
        // is skipped instead of failing.
        if (!SetImmutable(out, true)) {
            GTEST_SKIP() << "the file system here does not take the immutable flag, or this user "
                            "may not set it";
        }
    }
    const HostRun run = RunAeHost(
        {"render", "--out", out, "--codec", "7", "--frames", "24", "--audio", "2"}, scratch);
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find(c.reason), std::string::npos) << run.errors;
    // The refusal must come as the answer to StartAdding, the call that starts the render.
    EXPECT_NE(run.errors.find("StartAdding of output module 1 answered 1"), std::string::npos)
        << run.errors;
    // No AddFrame in the host's log means the refusal came before any frame was rendered.
    EXPECT_EQ(run.errors.find("AddFrame"), std::string::npos) << "frames were rendered\n"
                                                              << run.errors;
    EXPECT_EQ(scratch.Names(), std::set<std::string>{"clip.mov"});
    // Whatever lay at the path is untouched: the folder stays empty, or the file keeps its earlier
    // text.
    if (std::string(c.atTheOutput) == "folder") {
        EXPECT_TRUE(fs::is_empty(out));
    } else {
        EXPECT_EQ(test::ReadFile(out), earlier);
    }
}

INSTANTIATE_TEST_SUITE_P(
    AtTheOutput, AeUnwritableOutputTest,
    ::testing::Values(UnwritableCase{"Folder", "folder", "a folder has that name"},
                      UnwritableCase{"ImmutableFile", "immutable file",
                                     "Cannot replace the existing output file"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::test::output_module
