// The files around an output belong to the user: a render writes its output and the files it
// makes for itself, under names no file of the user's has, and touches nothing else; two renders
// never write one file at once; the output's name is the one the user gave.

#include "tests/shared/EncodeLogReports.h"
#include "tests/shared/EndToEnd.h"

#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <thread>

namespace tvx::test::exporter {
namespace {

using namespace std::chrono_literals;

std::map<std::string, std::string> UserFiles() {
    return {{"clip_0.log", "the user's notes, 0\n"},
            {"clip_1.log", "the user's notes, 1\n"},
            {"clip_2.log", "the user's notes, 2\n"},
            {"clip.mov.audio.wav", "not really a wave file\n"},
            {"clip.mov.log", "the user's own log\n"}};
}

class OutputNeighboursTest : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("TVX_FFMPEG"); }
    void TearDown() override { unsetenv("TVX_FFMPEG"); }

    void PlaceUserFiles() {
        for (const auto& [name, bytes] : UserFiles())
            std::ofstream(scratch / name, std::ios::binary) << bytes;
    }
    void ExpectUserFilesUntouched() {
        for (const auto& [name, bytes] : UserFiles())
            EXPECT_EQ(ReadFile(scratch / name), bytes) << name;
    }
    std::set<std::string> UserFileNames() {
        std::set<std::string> names;
        for (const auto& [name, bytes] : UserFiles())
            names.insert(name);
        return names;
    }

    // A small export of the test host into `out`, with sound.
    test::ProgramResult SmallExport(const std::string& out, int frames = 4) {
        return RunHost({"--out", out, "--codec", "7", "--width", "160", "--height", "90",
                        "--frames", std::to_string(frames), "--audio", "2"});
    }
    // A render into clip.mov started in the background whose encoder, once it runs, does what
    // `encoderThen` says; returned once that encoder has started.
    std::unique_ptr<BackgroundExport> StartFirstRender(const std::string& encoderThen,
                                                       const std::vector<std::string>& size) {
        const std::string started = scratch / "first-started";
        setenv(
            "TVX_FFMPEG",
            WriteScript(scratch, "first-ffmpeg", "touch '" + started + "'\n" + encoderThen).c_str(),
            1);
        std::vector<std::string> args = {"--out", scratch / "clip.mov", "--codec", "7", "--audio",
                                         "2"};
        args.insert(args.end(), size.begin(), size.end());
        auto first = std::make_unique<BackgroundExport>(args);
        unsetenv("TVX_FFMPEG");
        EXPECT_TRUE(first->started);
        EXPECT_TRUE(WaitForFile(started));
        return first;
    }
    void ExpectFilesBeyondTheUsers(const std::set<std::string>& more) {
        std::set<std::string> expected = UserFileNames();
        expected.insert(more.begin(), more.end());
        EXPECT_EQ(scratch.Names(), expected);
    }

    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
};

// The reports, the temporary audio and the encode log take numbered names where the user's files
// have theirs; the render goes on and every file of the user's stays byte for byte.
TEST_F(OutputNeighboursTest, UsersFilesBesideTheOutputStayAsTheyWere) {
    WriteLogOn(scratch);
    PlaceUserFiles();
    const auto run = SmallExport(scratch / "clip.mov");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    ExpectUserFilesUntouched();
    ExpectFilesBeyondTheUsers({"clip.mov", "clip.mov-1.log"});
    const auto video = StreamsOfType(Probe(scratch / "clip.mov", scratch), "video");
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0].at("nb_frames"), "4");
    // The log holds this render's reports, read from their own names.
    const std::string log = ReadFile(scratch / "clip.mov-1.log");
    EXPECT_NE(log.find("clip-1_0.log"), std::string::npos) << log;
    EXPECT_EQ(log.find("the user's notes"), std::string::npos) << log;
}

// A failing render removes what it wrote, and only that.
TEST_F(OutputNeighboursTest, FailedRenderDeletesOnlyItsOwnFiles) {
    PlaceUserFiles();
    setenv("TVX_FFMPEG",
           WriteScript(scratch, "dying-ffmpeg",
                       "case \"$*\" in *rawvideo*|*\"-i pipe:0\"*) head -c 20000 >/dev/null; "
                       "echo 'crash' >&2; exit 3;; esac\nexec " TVX_FFMPEG_PATH " \"$@\"\n")
               .c_str(),
           1);
    const auto run = SmallExport(scratch / "clip.mov");
    ASSERT_EQ(run.exitCode, 1) << run.errors;
    ExpectUserFilesUntouched();
    ExpectFilesBeyondTheUsers({"dying-ffmpeg", "clip.mov-1.log"});
}

// A second render into a file another render is writing fails at once and leaves the first
// alone, which finishes whole.
TEST_F(OutputNeighboursTest, SecondRenderIntoTheSameFileFailsAndTheFirstFinishesWhole) {
    const std::vector<std::string> size = {"--width", "320", "--height", "180", "--frames", "24"};
    auto first = StartFirstRender("sleep 2\nexec " TVX_FFMPEG_PATH " \"$@\"\n", size);

    std::vector<std::string> args = {"--out", scratch / "clip.mov", "--codec", "7", "--audio", "2"};
    args.insert(args.end(), size.begin(), size.end());
    const auto second = RunHost(args);
    EXPECT_EQ(second.exitCode, 1) << second.errors;
    EXPECT_NE(second.errors.find("Another render is writing " + (scratch / "clip.mov").string()),
              std::string::npos)
        << second.errors;

    std::string errors;
    ASSERT_EQ(first->Finish(errors), 0) << errors;
    EXPECT_EQ(scratch.Names(),
              (std::set<std::string>{"clip.mov", "first-ffmpeg", "first-started"}));
    const auto video = StreamsOfType(Probe(scratch / "clip.mov", scratch), "video");
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0].at("nb_frames"), "24");
    for (const int n : {0, 12, 23}) {
        const PictureReading r = ReadFrame(scratch / "clip.mov", n, 320, 180, scratch);
        EXPECT_EQ(std::string(r.quadrant, 4), "rgby") << "frame " << n;
        EXPECT_EQ(r.frameNumber, std::uint32_t(n));
    }
}

// Two renders of one name in two containers, running at once, never share a file beside their
// outputs: the first holds the names it chose from its launch on, before its encoder has written
// anything there, and each log holds its own render's reports.
TEST_F(OutputNeighboursTest, TwoRendersAtOnceKeepTheirFilesApart) {
    WriteLogOn(scratch);
    const std::string go = scratch / "go";
    // The first render's sound encoder waits, once started, until the second render has ended.
    auto first =
        StartFirstRender("for i in $(seq 1200); do [ -e '" + go +
                             "' ] && break; sleep 0.1; done\nexec " TVX_FFMPEG_PATH " \"$@\"\n",
                         {"--width", "160", "--height", "90", "--frames", "4"});
    const auto second =
        RunHost({"--out", scratch / "clip.mp4", "--codec", "1", "--container", "mp4", "--width",
                 "160", "--height", "90", "--frames", "4", "--audio", "2"});
    std::ofstream{go};
    std::string errors;
    ASSERT_EQ(first->Finish(errors), 0) << errors;
    ASSERT_EQ(second.exitCode, 0) << second.errors;

    EXPECT_EQ(scratch.Names(),
              (std::set<std::string>{"clip.mov", "clip.mov.log", "clip.mp4", "clip.mp4.log",
                                     "first-ffmpeg", "first-started", "go"}));
    ExpectLogsKeepTheirReportsApart(scratch.Path(), {"clip.mov.log", "clip.mp4.log"}, 2);
}

// The guard dies with the render that holds it: a host killed mid-render never blocks the next.
TEST_F(OutputNeighboursTest, RenderKilledMidWayDoesNotBlockTheNext) {
    auto first =
        StartFirstRender("exec sleep 600\n", {"--width", "160", "--height", "90", "--frames", "4"});
    kill(first->host.Pid(), SIGKILL);
    std::string errors;
    first->Finish(errors);

    const auto next = SmallExport(scratch / "clip.mov");
    ASSERT_EQ(next.exitCode, 0) << next.errors;
    const auto video = StreamsOfType(Probe(scratch / "clip.mov", scratch), "video");
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0].at("nb_frames"), "4");
}

// Here a file name may hold anything but "/": the output is written under the name the user
// gave, and a file named as the Windows-cleaned name would be stays as it is.
TEST_F(OutputNeighboursTest, OutputNameKeepsEveryCharacter) {
    const std::string name = "pi|pe:a\"b.mov";
    std::ofstream(scratch / "pipeab.mov") << "an unrelated file\n";
    const auto run = SmallExport(scratch / name, 2);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(scratch.Names(), (std::set<std::string>{name, "pipeab.mov"}));
    EXPECT_EQ(ReadFile(scratch / "pipeab.mov"), "an unrelated file\n");
    EXPECT_EQ(StreamsOfType(Probe(scratch / name, scratch), "video").size(), 1u);
}

// A name near the file system's limit: the output keeps it; the files the render makes beside it
// are shortened to fit.
TEST_F(OutputNeighboursTest, NameNearTheLimitIsExported) {
    WriteLogOn(scratch);
    const std::string name = std::string(247, 'n') + ".mov";
    ASSERT_EQ(name.size(), 251u);
    const auto run = SmallExport(scratch / name, 2);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(scratch.Names(), (std::set<std::string>{name, name + ".log"}));
    const auto streams = Probe(scratch / name, scratch);
    EXPECT_EQ(StreamsOfType(streams, "video").size(), 1u);
    EXPECT_EQ(StreamsOfType(streams, "audio").size(), 1u);
}

struct FolderCase {
    const char* name;
    const char* folder; // under the scratch folder
    bool makeItAFile;
    const char* reason;
};

void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

class UnusableFolderTest : public OutputNeighboursTest,
                           public ::testing::WithParamInterface<FolderCase> {};

// A folder that cannot take the output fails the render at once, and the error the host shows
// last names that folder and why.
TEST_P(UnusableFolderTest, ErrorNamesTheFolderAndWhy) {
    const FolderCase& c = GetParam();
    const std::string folder = scratch / c.folder;
    if (c.makeItAFile)
        std::ofstream(folder) << "a file\n";
    const auto run = SmallExport(folder + "/clip.mov", 2);
    ASSERT_EQ(run.exitCode, 1) << run.errors;
    const std::string shown = "event 3: Tessavox Error: ";
    const size_t last = run.errors.rfind(shown);
    ASSERT_NE(last, std::string::npos) << run.errors;
    const std::string error = run.errors.substr(last + shown.size());
    EXPECT_EQ(error.rfind("Cannot write into the output folder " + folder + " : " + c.reason, 0),
              0u)
        << run.errors;
    std::set<std::string> expected;
    if (c.makeItAFile)
        expected.insert(c.folder);
    EXPECT_EQ(scratch.Names(), expected);
}

INSTANTIATE_TEST_SUITE_P(Folders, UnusableFolderTest,
                         ::testing::Values(FolderCase{"Missing", "missing", false,
                                                      "No such file or directory"},
                                           FolderCase{"AFile", "afile", true, "Not a directory"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::test::exporter
