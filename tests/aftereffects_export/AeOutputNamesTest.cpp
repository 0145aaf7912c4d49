// The names the host and the output module exchange: After Effects keeps them in UTF-16, so a
// name the test host cannot turn into UTF-16 exactly never reaches the module (it would name
// another file), and the host's check that a render wrote its file looks only at the names that
// render may write.

#include "AeExport.h"

#include <wx/base64.h>

namespace tvx::test::output_module {
namespace {

class AeOutputNamesTest : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("TVX_FFMPEG"); }
    void TearDown() override { unsetenv("TVX_FFMPEG"); }
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

// Bytes that are not UTF-8 name no file After Effects could hand over. Turned into U+FFFD they
// would name the user's file written with those characters, and the render would replace it.
TEST_F(AeOutputNamesTest, NameThatIsNotUtf8IsRefusedAndTheLookalikeStays) {
    const std::string lookalike = "\xEF\xBF\xBD\xEF\xBF\xBDinvalid.mov"; // two U+FFFD
    std::ofstream(scratch / lookalike) << "the user's own file\n";
    const HostRun run = RunAeHost(
        {"render", "--out", scratch / "\xff\xfeinvalid.mov", "--codec", "7", "--frames", "2"},
        scratch);
    EXPECT_EQ(run.exitCode, 2) << run.errors;
    EXPECT_EQ(run.errors.rfind("tvx-ae-host: --out is not UTF-8 text", 0), 0u) << run.errors;
    EXPECT_EQ(test::ReadFile(scratch / lookalike), "the user's own file\n");
    EXPECT_EQ(scratch.Names(), std::set<std::string>{lookalike});
}

// A render queue saved with such a name (a file edited by hand) is refused the same way.
TEST_F(AeOutputNamesTest, QueuedNameThatIsNotUtf8IsRefused) {
    const std::string queue = scratch / "rq.txt";
    const HostRun added = RunAeHost(
        {"queue", "--queue", queue, "add", "--out", scratch / "queued.mov", "--frames", "2"},
        scratch);
    ASSERT_EQ(added.exitCode, 0) << added.errors;
    // The queue keeps each field in base64.
    auto field = [](const std::string& text) {
        return wxBase64Encode(text.data(), text.size()).utf8_string();
    };
    std::string saved = test::ReadFile(queue);
    const std::string given = field(scratch / "queued.mov");
    const size_t at = saved.find(given);
    ASSERT_NE(at, std::string::npos) << saved;
    saved.replace(at, given.size(), field(scratch / "\xffueued.mov"));
    std::ofstream(queue, std::ios::binary | std::ios::trunc) << saved;

    const HostRun run = RunAeHost({"render", "--queue", queue, "--item", "1"}, scratch);
    EXPECT_NE(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.errors.find(queue + ": an output path is not UTF-8 text"), std::string::npos)
        << run.errors;
    EXPECT_EQ(scratch.Names(), std::set<std::string>{"rq.txt"});
}

// The second module's encoder writes nothing and says it succeeded, while an earlier render's
// complete movie lies at its output's name; the first module has written ab.mov by then. The old
// file is no render of this one's, and ab.mov is the other module's: the host says the second
// wrote no file.
TEST_F(AeOutputNamesTest, AnotherModulesFileDoesNotCountAsThisOnes) {
    const HostRun earlier = RunAeHost(
        {"render", "--out", scratch / "a.mov", "--codec", "7", "--frames", "2", "--audio", "0"},
        scratch);
    ASSERT_EQ(earlier.exitCode, 0) << earlier.errors;
    fs::remove(scratch / "a.mov.log");
    const std::string earlierMovie = test::ReadFile(scratch / "a.mov");
    fs::last_write_time(scratch / "a.mov",
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    const std::string encoder = scratch / "quiet-ffmpeg";
    std::ofstream(encoder) << "#!/bin/sh\n"
                              "case \"$*\" in *\"" +
                                  (scratch / "a.mov").string() +
                                  "\"*) cat >/dev/null; exit 0;; esac\n"
                                  "exec " TVX_FFMPEG_PATH " \"$@\"\n";
    fs::permissions(encoder, fs::perms::owner_all);
    setenv("TVX_FFMPEG", encoder.c_str(), 1);
    const HostRun run =
        RunAeHost({"render", "--out", scratch / "ab.mov", "--codec", "7", "--frames", "2",
                   "--audio", "0", "--module", "mov:7:" + (scratch / "a.mov").string()},
                  scratch);
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find("tvx-ae-host: output module 2 wrote no file for " +
                              (scratch / "a.mov").string()),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(run.errors.find("output module 1 wrote no file"), std::string::npos) << run.errors;
    EXPECT_EQ(test::ReadFile(scratch / "a.mov"), earlierMovie);
    EXPECT_EQ(test::StreamsOfType(test::Probe(scratch / "ab.mov", scratch), "video").size(), 1u);
}

struct WrittenNameCase {
    const char* name;
    const char* out;
    std::vector<std::string> args;
    const char* config;
    const char* written; // the file the module writes for that output
};

void PrintTo(const WrittenNameCase& c, std::ostream* os) {
    *os << c.name;
}

class AeWrittenNameTest : public AeOutputNamesTest,
                          public ::testing::WithParamInterface<WrittenNameCase> {};

// Each name the module may give the render's file counts as the render's, and the render passes.
TEST_P(AeWrittenNameTest, CountsAsTheRendersFile) {
    const WrittenNameCase& c = GetParam();
    WriteConfig(scratch, c.config);
    std::vector<std::string> args = {"render",  "--out", scratch / c.out, "--frames", "2",
                                     "--audio", "0"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const HostRun run = RunAeHost(args, scratch);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(scratch.Names(), std::set<std::string>{c.written});
}

INSTANTIATE_TEST_SUITE_P(
    Names, AeWrittenNameTest,
    ::testing::Values(
        WrittenNameCase{"AsGiven", "a.mov", {"--codec", "7"}, "", "a.mov"},
        WrittenNameCase{"AnimatedGif", "a.mov", {"--codec", "15"}, "", "a.gif"},
        WrittenNameCase{"Mp4Module", "a.mp4", {"--container", "mp4", "--codec", "1"}, "", "a.mp4"},
        WrittenNameCase{"OtherExtensionKept", "a.avi", {"--codec", "7"}, "", "a.avi.mov"},
        WrittenNameCase{"WithEncodingOptions",
                        "a.mov",
                        {"--codec", "7"},
                        "appendEncodingOptions=1\n",
                        "a [ProRes HQ].mov"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::test::output_module
