#include "core/runner/ListenFFmpegThread.h"

#include "core/host/qmErrorHandler.h"
#include "core/util/Quote.h"
#include "tests/shared/DescriptorCeiling.h"
#include "tests/shared/ProcessChecks.h"
#include "tests/shared/ScratchFolder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

wxString ChildCommand(const wxString& arguments) {
    return Quote(wxString::FromUTF8(TVX_TEST_CHILD)) + " " + arguments;
}

qmErrorHandler QuietHandler() {
    qmErrorHandler handler("", "Tessavox Error");
    handler.SetQuiet(true);
    return handler;
}

wxString JoinedOutput(const ListenFFmpegThread& runner) {
    wxString all;
    for (const wxString& line : runner.GetOutputLines())
        all += line;
    return all;
}

bool WaitForReader(const ListenFFmpegThread& runner) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!runner.IsReaderFinished()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class Runner : public testing::Test {
protected:
    qmErrorHandler source = QuietHandler();

    std::unique_ptr<ListenFFmpegThread> Start(const wxString& arguments) {
        auto runner = std::make_unique<ListenFFmpegThread>(source);
        runner->enabled = true;
        runner->title = "Video Encoding";
        runner->commandLine = ChildCommand(arguments);
        EXPECT_FALSE(runner->StartListening()) << runner->GetErrorHandler().LastError();
        return runner;
    }

    static std::string LastError(const ListenFFmpegThread& runner) {
        return runner.GetErrorHandler().LastError();
    }
};

TEST_F(Runner, LargeWritesArriveWholeInChunks) {
    auto runner = Start("count");
    std::vector<char> frame(3 * 65536 + 1, 'f');
    uint64_t total = 0;
    for (int i = 0; i < 40; ++i) {
        uint32_t written = 0;
        ASSERT_TRUE(runner->WriteToEncoder(frame.data(), frame.size(), written));
        EXPECT_EQ(written, frame.size());
        total += written;
    }
    EXPECT_TRUE(runner->StopListening());
    EXPECT_TRUE(runner->IsJoined());
    EXPECT_EQ(runner->GetExitCode(), 0);
    EXPECT_EQ(JoinedOutput(*runner), wxString::Format("bytes=%llu\n", (unsigned long long)total));
    EXPECT_FALSE(runner->GetErrorHandler().HasError());
}

// Large writes lend the caller's pages to the pipe; once a write returns, the caller may reuse
// its buffer at once, and the child must still read the bytes as they were at the call.
TEST_F(Runner, BufferReusedRightAfterAWriteReachesTheChildAsItWas) {
    auto runner = Start("slow-checksum");
    std::vector<uint8_t> frame(4 * 1024 * 1024 + 12345);
    uint64_t hash = 14695981039346656037ull;
    uint64_t total = 0;
    for (int f = 0; f < 3; ++f) {
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = uint8_t(i * 7 + f * 13 + (i >> 16));
        for (uint8_t byte : frame)
            hash = (hash ^ byte) * 1099511628211ull;
        uint32_t written = 0;
        ASSERT_TRUE(runner->WriteToEncoder(frame.data(), uint32_t(frame.size()), written));
        EXPECT_EQ(written, frame.size());
        total += written;
        std::fill(frame.begin(), frame.end(), uint8_t(0xEE));
    }
    EXPECT_TRUE(runner->StopListening());
    EXPECT_EQ(JoinedOutput(*runner),
              wxString::Format("bytes=%llu fnv=%016llx\n", (unsigned long long)total,
                               (unsigned long long)hash));
}

// A frame written in pieces, each saying how much of the frame follows: pieces may be lent, yet
// once the last piece is written the whole buffer may be reused and the child still reads the
// frame as it was.
TEST_F(Runner, FrameWrittenInPiecesReachesTheChildAsItWasAfterReuse) {
    auto runner = Start("slow-checksum");
    std::vector<uint8_t> frame(5 * 1024 * 1024 + 4321);
    uint64_t hash = 14695981039346656037ull;
    uint64_t total = 0;
    for (int f = 0; f < 3; ++f) {
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = uint8_t(i * 11 + f * 29 + (i >> 15));
        for (uint8_t byte : frame)
            hash = (hash ^ byte) * 1099511628211ull;
        // Pieces of uneven sizes, the last one short of a pipe-full.
        size_t offset = 0;
        for (size_t piece = 100000; offset < frame.size(); piece += 70001) {
            const size_t size = std::min(piece, frame.size() - offset);
            uint32_t written = 0;
            ASSERT_TRUE(runner->WriteToEncoder(frame.data() + offset, uint32_t(size), written,
                                               frame.size() - offset - size));
            EXPECT_EQ(written, size);
            offset += size;
            total += written;
        }
        std::fill(frame.begin(), frame.end(), uint8_t(0xEE));
    }
    EXPECT_TRUE(runner->StopListening());
    EXPECT_EQ(JoinedOutput(*runner),
              wxString::Format("bytes=%llu fnv=%016llx\n", (unsigned long long)total,
                               (unsigned long long)hash));
}

TEST_F(Runner, WriteOfNothingSucceeds) {
    auto runner = Start("count");
    uint32_t written = 99;
    EXPECT_TRUE(runner->WriteToEncoder(nullptr, 0, written));
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(runner->StopListening());
    EXPECT_EQ(JoinedOutput(*runner), "bytes=0\n");
}

TEST_F(Runner, ChildThatExitedAtOnceMakesWritesFailAsBrokenPipe) {
    auto runner = Start("exit 0");
    ASSERT_TRUE(WaitForReader(*runner));
    // The end of the child's output is no error of the reader.
    EXPECT_FALSE(runner->GetErrorHandler().HasError()) << LastError(*runner);
    std::vector<char> block(4 * 1024 * 1024, 'x');
    uint32_t written = 0;
    EXPECT_FALSE(runner->WriteToEncoder(block.data(), block.size(), written));
    EXPECT_LT(written, block.size());
    const std::string error = LastError(*runner);
    EXPECT_NE(error.find("WriteFile ERROR_BROKEN_PIPE"), std::string::npos) << error;
    EXPECT_NE(error.find("line = 598"), std::string::npos) << error;
    // Once in error, a later write fails even though nothing new went wrong... and it does not
    // rename the first failure.
    EXPECT_FALSE(runner->WriteToEncoder(block.data(), 10, written));
    EXPECT_EQ(LastError(*runner).find("ERROR_BROKEN_PIPE"), std::string::npos);
    EXPECT_TRUE(runner->StopListening());
    EXPECT_EQ(runner->GetExitCode(), 0);
}

TEST_F(Runner, ChildThatNeverReadsFailsTheWriteAndIsStoppedOnTeardown) {
    auto runner = Start("never-read");
    runner->writeStallLimit = 300ms;
    std::vector<char> block(4 * 1024 * 1024, 'x');
    uint32_t written = 0;
    EXPECT_FALSE(runner->WriteToEncoder(block.data(), block.size(), written));
    EXPECT_NE(LastError(*runner).find("ERROR_ENCODER_STOPPED_READING"), std::string::npos)
        << LastError(*runner);
    // The session asks its runners to stop after an error: the wait is bounded, then the child
    // is killed and reaped.
    runner->stopRequest = true;
    EXPECT_FALSE(runner->StopListening());
    EXPECT_TRUE(runner->IsJoined());
    EXPECT_EQ(runner->GetExitCode(), 128 + 9);
    EXPECT_NE(LastError(*runner).find("did not end"), std::string::npos) << LastError(*runner);
}

TEST_F(Runner, ChildThatNeverExitsIsKilledPastTheBound) {
    auto runner = Start("never-exit");
    // The bound must leave a loaded machine time to start the child and let it answer the end of
    // its input; only then is what it said part of the report.
    runner->exitWaitLimit = 2000ms;
    EXPECT_FALSE(runner->StopListening());
    EXPECT_TRUE(runner->IsJoined());
    EXPECT_TRUE(runner->IsReaderFinished());
    EXPECT_EQ(JoinedOutput(*runner), "input ended\n");
    const std::string error = LastError(*runner);
    EXPECT_NE(error.find("ffvantor (Video Encoding) did not end within 2000 ms"), std::string::npos)
        << error;
    // The encoder's last words come with the report.
    EXPECT_NE(error.find("input ended"), std::string::npos) << error;
}

// The number after `key` in a child's output ("left=<pid>"); -1 when it said none.
pid_t SaidPid(const wxString& output, const wxString& key) {
    const int at = output.Find(key);
    long pid = -1;
    if (at == wxNOT_FOUND ||
        !output.Mid(at + key.length()).BeforeFirst('\n').BeforeFirst(' ').ToLong(&pid))
        return -1;
    return static_cast<pid_t>(pid);
}

// The process a child left behind, from its "left=<pid>" line; -1 when it said none.
pid_t LeftBehind(const wxString& output) {
    return SaidPid(output, "left=");
}

// Waits until the child has said `key`, so that a loaded machine has really started it.
pid_t WaitForPid(const ListenFFmpegThread& runner, const wxString& key) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    pid_t pid = -1;
    while ((pid = SaidPid(JoinedOutput(runner), key)) < 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    return pid;
}

TEST_F(Runner, DestroyingARunnerWhoseChildStillRunsEndsIt) {
    auto runner = Start("family");
    const pid_t pid = WaitForPid(*runner, "pid=");
    const pid_t helper = LeftBehind(JoinedOutput(*runner));
    ASSERT_GT(pid, 0) << JoinedOutput(*runner);
    ASSERT_GT(helper, 0);
    ASSERT_EQ(kill(pid, 0), 0) << "still running before the runner goes";
    runner.reset();
    // The runner reaps its child before it goes; the helper in the child's group is killed with
    // it (its own reaping is up to whoever adopted it).
    EXPECT_TRUE(kill(pid, 0) != 0 && errno == ESRCH) << "the child was reaped";
    EXPECT_TRUE(tvx::test::GroupEnded(pid, 5s)) << "nothing left in the child's process group";
}

bool Ended(pid_t pid) {
    return tvx::test::ProcessEnded(pid, 5s);
}

// A child that exits but leaves a process holding its standard error must not hold up a
// bounded stop, or a runner's end after an error, for ever.
TEST_F(Runner, ProcessLeftBehindHoldingTheOutputIsEndedAtTheBound) {
    for (const bool destroyOnly : {false, true}) {
        auto runner = Start("orphan");
        // Generous: the child itself must still get to exit within it on a loaded machine.
        runner->exitWaitLimit = 2000ms;
        // Once it has said everything, the reader waits on an output that never ends. Until then
        // a loaded machine may still be starting the child, which the bound must not cut short.
        const auto said = std::chrono::steady_clock::now();
        while (LeftBehind(JoinedOutput(*runner)) < 0 &&
               std::chrono::steady_clock::now() - said < 30s)
            std::this_thread::sleep_for(5ms);
        const auto start = std::chrono::steady_clock::now();
        if (destroyOnly) {
            const pid_t left = LeftBehind(JoinedOutput(*runner));
            runner.reset();
            EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
            ASSERT_GT(left, 0);
            EXPECT_TRUE(Ended(left));
            continue;
        }
        EXPECT_FALSE(runner->StopListening());
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
        EXPECT_TRUE(runner->IsJoined());
        EXPECT_TRUE(runner->IsReaderFinished());
        EXPECT_TRUE(runner->WasKilled());
        EXPECT_TRUE(runner->LeftOutputOpen());
        EXPECT_EQ(runner->GetExitCode(), 0);
        const pid_t left = LeftBehind(JoinedOutput(*runner));
        ASSERT_GT(left, 0) << JoinedOutput(*runner);
        EXPECT_TRUE(Ended(left));
    }
}

// A reader that a busy machine runs long after the child ended, with nothing holding the child's
// output any more, still reads all of it: a bounded stop is no reason to cut it short, and
// nothing was killed.
TEST_F(Runner, ReaderRunLateAfterABoundedStopReadsEverything) {
    auto runner = std::make_unique<ListenFFmpegThread>(source);
    runner->enabled = true;
    runner->title = "Video Encoding";
    runner->commandLine = ChildCommand("say \"last words\" 1");
    runner->exitWaitLimit = 10000ms;
    bool firstRead = true;
    runner->beforeEachRead = [&firstRead] {
        if (std::exchange(firstRead, false))
            std::this_thread::sleep_for(1500ms);
    };
    ASSERT_FALSE(runner->StartListening());
    EXPECT_FALSE(runner->StopListening()); // its exit status 1
    EXPECT_EQ(JoinedOutput(*runner), "last words");
    EXPECT_FALSE(runner->WasKilled());
    EXPECT_FALSE(runner->LeftOutputOpen());
    EXPECT_EQ(runner->GetExitCode(), 1);
    const std::string error = LastError(*runner);
    EXPECT_NE(error.find("ended with exit code 1.\nlast words"), std::string::npos) << error;
}

// After a normal end the child is waited for as long as it takes, but what it left behind
// holding its output only gets a short grace: the finished render goes on, and nothing is left.
// A process that even left the child's process group cannot be ended with it: the reader stops
// waiting for the end of the output instead of hanging the stop.
TEST_F(Runner, ProcessLeftBehindDoesNotHoldUpANormalStop) {
    for (const bool leftTheGroup : {false, true}) {
        SCOPED_TRACE(leftTheGroup ? "left the group" : "in the group");
        auto runner = Start(leftTheGroup ? "escape" : "orphan");
        const pid_t left = WaitForPid(*runner, "left=");
        ASSERT_GT(left, 0) << JoinedOutput(*runner);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(runner->StopListening()) << LastError(*runner);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
        EXPECT_TRUE(runner->IsJoined());
        EXPECT_TRUE(runner->IsReaderFinished());
        EXPECT_EQ(runner->GetExitCode(), 0);
        EXPECT_FALSE(runner->GetErrorHandler().HasError()) << LastError(*runner);
        if (leftTheGroup)
            kill(left, SIGKILL); // ours to end: the test started it
        else
            EXPECT_TRUE(Ended(left));
    }
}

// A child that takes its input and then neither says anything nor works is hung: ended, and the
// stop fails naming it.
TEST_F(Runner, QuietChildAfterItsInputEndedIsEndedAsHung) {
    auto runner = Start("family");
    const pid_t pid = WaitForPid(*runner, "pid=");
    ASSERT_GT(pid, 0);
    runner->quietLimit = 1500ms;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(runner->StopListening());
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1500ms);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    EXPECT_TRUE(runner->WasHung());
    EXPECT_EQ(runner->GetExitCode(), 128 + 9);
    const std::string error = LastError(*runner);
    EXPECT_NE(error.find("ffvantor (Video Encoding) neither wrote anything nor used the processor"),
              std::string::npos)
        << error;
    EXPECT_TRUE(tvx::test::GroupEnded(pid, 5s));
}

// A working child is waited for however long it takes, whether it says something or only works.
TEST_F(Runner, WorkingChildIsNeverEndedAsHung) {
    for (const char* mode : {"busy-after-input 5000", "chatty-after-input 5000"}) {
        SCOPED_TRACE(mode);
        auto runner = Start(mode);
        runner->quietLimit = 2000ms;
        EXPECT_TRUE(runner->StopListening()) << LastError(*runner);
        EXPECT_FALSE(runner->WasHung());
        EXPECT_EQ(runner->GetExitCode(), 0);
    }
}

TEST_F(Runner, CharactersSplitAcrossReadsAreDecodedWhole) {
    auto runner = Start("split-utf8");
    EXPECT_TRUE(runner->StopListening());
    EXPECT_EQ(JoinedOutput(*runner).ToStdWstring(), L"caf\u00E9 \u20AC\n");
    EXPECT_GE(runner->GetOutputLines().size(), 2u);
}

TEST_F(Runner, ClosingOneChildsInputEndsItWhileTheOtherRuns) {
    auto first = Start("count");
    auto second = Start("count");
    EXPECT_TRUE(first->StopListening());
    EXPECT_EQ(JoinedOutput(*first), "bytes=0\n");
    EXPECT_FALSE(second->IsReaderFinished());
    uint32_t written = 0;
    ASSERT_TRUE(second->WriteToEncoder("abc", 3, written));
    EXPECT_TRUE(second->StopListening());
    EXPECT_EQ(JoinedOutput(*second), "bytes=3\n");
}

TEST_F(Runner, EndingTheInputsFirstLetsEveryChildFinishBeforeAnyIsWaitedFor) {
    auto video = Start("count");
    auto sound = Start("count");
    uint32_t written = 0;
    ASSERT_TRUE(sound->WriteToEncoder("abcd", 4, written));
    EXPECT_TRUE(video->EndInput());
    EXPECT_TRUE(sound->EndInput());
    EXPECT_TRUE(sound->IsInputClosed());
    // The sound's child ends on its own: nobody waits for it yet.
    EXPECT_TRUE(WaitForReader(*sound));
    EXPECT_FALSE(sound->IsJoined());
    EXPECT_FALSE(sound->WriteToEncoder("e", 1, written));
    EXPECT_TRUE(video->StopListening());
    EXPECT_TRUE(sound->StopListening());
    EXPECT_EQ(JoinedOutput(*video), "bytes=0\n");
    EXPECT_EQ(JoinedOutput(*sound), "bytes=4\n");
    EXPECT_EQ(sound->GetExitCode(), 0);
}

TEST_F(Runner, NonZeroExitIsAFailureWithTheEncodersWords) {
    auto runner = Start("fail-after-input");
    EXPECT_FALSE(runner->StopListening());
    EXPECT_EQ(runner->GetExitCode(), 3);
    const std::string error = LastError(*runner);
    EXPECT_NE(error.find("ffvantor (Video Encoding) ended with exit code 3."), std::string::npos)
        << error;
    EXPECT_NE(error.find("Error: the encoder gave up"), std::string::npos) << error;
}

// ffmpeg exits 0 when it could not write the end of its file: what it said is the truth.
struct UnfinishedCase {
    const char* name;
    const char* said;
    bool fails;
};

void PrintTo(const UnfinishedCase& c, std::ostream* os) {
    *os << c.name;
}

class UnfinishedFile : public Runner, public testing::WithParamInterface<UnfinishedCase> {};

TEST_P(UnfinishedFile, ExitZeroAfterSayingSoIsAFailure) {
    const UnfinishedCase& c = GetParam();
    auto runner = Start("say " + Quote(wxString::FromUTF8(c.said)) + " 0");
    runner->outputPath = "/media/disk/clip.mov";
    EXPECT_EQ(runner->StopListening(), !c.fails);
    EXPECT_EQ(runner->GetExitCode(), 0);
    const std::string error = LastError(*runner);
    if (c.fails) {
        EXPECT_NE(error.find("ffvantor (Video Encoding) did not finish writing its file "
                             "/media/disk/clip.mov."),
                  std::string::npos)
            << error;
        // The encoder's own words say why.
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
    } else {
        EXPECT_EQ(error, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, UnfinishedFile,
    testing::Values(
        UnfinishedCase{"TrailerNotWritten",
                       "Error writing trailer of /media/disk/clip.mov: No space left on device\n"
                       "Error closing file /media/disk/clip.mov: No space left on device\n",
                       true},
        UnfinishedCase{"FileNotClosed",
                       "[mp4 @ 0x55] something first\r\nError closing file /media/disk/clip.mov: "
                       "Input/output error\n",
                       true},
        UnfinishedCase{"NothingWritten",
                       "Nothing was written into output file 0 (/media/disk/clip.mov), because at "
                       "least one of its streams received no packets.\n",
                       true},
        // Warnings of a render that finished its file are no failure.
        UnfinishedCase{"WarningOnly", "[libx264 @ 0x55] frame size changed\n", false}),
    [](const testing::TestParamInfo<UnfinishedCase>& info) {
        return std::string(info.param.name);
    });

TEST(UnfinishedOutputLine, IsTheWholeLineThatSaysSo) {
    EXPECT_EQ(ListenFFmpegThread::UnfinishedOutputLine(
                  "frame=  12 fps=0\rError writing trailer of a.mov: No space left on device\n"
                  "next\n"),
              "Error writing trailer of a.mov: No space left on device");
    EXPECT_EQ(ListenFFmpegThread::UnfinishedOutputLine("Error writing trailer of a.mov: x"),
              "Error writing trailer of a.mov: x");
    EXPECT_EQ(ListenFFmpegThread::UnfinishedOutputLine("all good\n"), "");
}

TEST_F(Runner, StoppingTwiceOrNeverLaunchedDoesNothing) {
    ListenFFmpegThread idle(source);
    idle.enabled = true;
    EXPECT_TRUE(idle.StopListening());
    EXPECT_FALSE(idle.IsJoined());

    auto runner = Start("count");
    EXPECT_TRUE(runner->StopListening());
    EXPECT_TRUE(runner->StopListening());
    EXPECT_EQ(runner->GetOutputLines().size(), 1u);
}

TEST_F(Runner, DisabledRunnerStartsNothing) {
    ListenFFmpegThread runner(source);
    runner.commandLine = ChildCommand("count");
    EXPECT_TRUE(runner.StartListening());
    EXPECT_FALSE(runner.IsLaunched());
    const std::string error = LastError(runner);
    EXPECT_NE(error.find("LaunchThread_OS Enable is false"), std::string::npos) << error;
    EXPECT_NE(error.find("line = 358"), std::string::npos) << error;
    EXPECT_TRUE(runner.StopListening());
    // The source handler is not touched: the runner reports into its own copy.
    EXPECT_FALSE(source.HasError());
}

size_t OpenDescriptorCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

TEST_F(Runner, FailedLaunchLeavesNothingOpenOrRunning) {
    const size_t before = OpenDescriptorCount();
    {
        ListenFFmpegThread missing(source);
        missing.enabled = true;
        missing.commandLine = "/nonexistent/ffvantor";
        EXPECT_TRUE(missing.StartListening());
        // A runner that holds an error refuses a later launch even of a working program.
        missing.commandLine = ChildCommand("never-exit");
        EXPECT_TRUE(missing.StartListening());
        EXPECT_FALSE(missing.IsLaunched());
        EXPECT_EQ(OpenDescriptorCount(), before);
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
}

// Each pipe that cannot be made is reported under its own call name and line, and nothing of
// the launch stays open.
TEST_F(Runner, PipeFailuresAreReportedWithTheirLines) {
    const struct {
        int freeDescriptors;
        const char* line;
    } rows[] = {{1, "line = 371"}, {2, "line = 399"}};
    for (const auto& row : rows) {
        const size_t before = OpenDescriptorCount();
        {
            ListenFFmpegThread runner(source);
            runner.enabled = true;
            runner.commandLine = ChildCommand("exit 0");
            bool failed = false;
            {
                tvx::test::DescriptorCeiling ceiling(row.freeDescriptors);
                failed = runner.StartListening();
            }
            EXPECT_TRUE(failed) << row.line;
            EXPECT_FALSE(runner.IsLaunched()) << row.line;
            const std::string error = LastError(runner);
            EXPECT_NE(error.find("ERROR WAPI    = CreatePipe."), std::string::npos) << error;
            EXPECT_NE(error.find(row.line), std::string::npos) << error;
            EXPECT_TRUE(runner.StopListening());
        }
        EXPECT_EQ(OpenDescriptorCount(), before) << row.line;
    }
}

TEST_F(Runner, MissingExecutableIsALaunchFailure) {
    ListenFFmpegThread runner(source);
    runner.enabled = true;
    runner.commandLine = "\"/nonexistent folder/ffvantor\" -i x";
    EXPECT_TRUE(runner.StartListening());
    EXPECT_FALSE(runner.IsLaunched());
    const std::string error = LastError(runner);
    EXPECT_NE(error.find("CreateProcessW"), std::string::npos) << error;
    EXPECT_NE(error.find("line = 469"), std::string::npos) << error;
}

TEST_F(Runner, BareNameIsNeverRunFromTheCurrentFolder) {
    // The probe leaves a bare "ffvantor" when it found nothing; a copy of a working program
    // sits in the current folder under that name.
    const auto saved = std::filesystem::current_path();
    const tvx::test::ScratchFolder scratch{"tvx-runner-bare"};
    const std::filesystem::path& folder = scratch.Path();
    std::filesystem::copy_file(TVX_TEST_CHILD, folder / "ffvantor",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::current_path(folder);
    ListenFFmpegThread runner(source);
    runner.enabled = true;
    runner.commandLine = "\"ffvantor\" count";
    EXPECT_TRUE(runner.StartListening());
    EXPECT_FALSE(runner.IsLaunched());
    EXPECT_NE(LastError(runner).find("CreateProcessW"), std::string::npos);
    std::filesystem::current_path(saved);
}

TEST_F(Runner, CommandLineLengthLimit) {
    const wxString start = ChildCommand("exit 0 ");
    for (const size_t length : {size_t(4095), size_t(4096)}) {
        ListenFFmpegThread runner(source);
        runner.enabled = true;
        runner.commandLine = start + wxString('a', length - start.length());
        ASSERT_EQ(runner.commandLine.length(), length);
        const bool failed = runner.StartListening();
        EXPECT_EQ(failed, length > 4095) << length;
        EXPECT_EQ(runner.IsLaunched(), length <= 4095);
        if (failed) {
            EXPECT_NE(LastError(runner).find("too long"), std::string::npos);
        }
        EXPECT_TRUE(runner.StopListening());
    }
}

TEST_F(Runner, ArgumentsReachTheChildExactly) {
    // A quote and a trailing backslash survive the trip through the command-line text.
    const wxString text = wxString::FromUTF8("a \"b\" c\\ é\\");
    auto runner = Start("say " + Quote(text) + " 0");
    EXPECT_TRUE(runner->StopListening());
    EXPECT_EQ(JoinedOutput(*runner), text);
}

TEST_F(Runner, FirstChunkIsNeverReadForProgress) {
    auto lone = Start("say " + Quote("frame=  7 fps=1.0") + " 0");
    EXPECT_TRUE(lone->StopListening());
    EXPECT_EQ(lone->GetLastProgressFrame(), -1);

    auto progress = Start("progress");
    EXPECT_TRUE(progress->StopListening());
    EXPECT_EQ(progress->GetLastProgressFrame(), 500);
}

struct ProgressCase {
    const char* name;
    const char* chunk;
    std::optional<int64_t> frame;
};

void PrintTo(const ProgressCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgressParse : public testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressParse, ReadsTheFrameNumber) {
    EXPECT_EQ(ListenFFmpegThread::ParseProgressFrame(GetParam().chunk), GetParam().frame);
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, ProgressParse,
    testing::Values(ProgressCase{"Typical", "frame=  250 fps= 25 q=1.0 size=1kB", 250},
                    ProgressCase{"QpInsteadOfFps", "frame=12 QP=20", 12},
                    ProgressCase{"NoDigit", "frame= x fps=3", -1},
                    ProgressCase{"FpsBeforeFrameOnly", "fps=3 frame=12", std::nullopt},
                    ProgressCase{"NoFrame", "Stream mapping: fps=25", std::nullopt},
                    ProgressCase{"Empty", "", std::nullopt}),
    [](const testing::TestParamInfo<ProgressCase>& info) { return std::string(info.param.name); });

TEST(ProgressGauge, SevenEighthsAtTheLastFrameWithoutOverflow) {
    EXPECT_EQ(ListenFFmpegThread::ProgressGaugeValue(250, 1000, 1000), 218);
    EXPECT_EQ(ListenFFmpegThread::ProgressGaugeValue(1000, 1000, 1000), 875);
    // A long render: 32-bit arithmetic would have wrapped to a negative position here.
    EXPECT_EQ(ListenFFmpegThread::ProgressGaugeValue(2000000, 2000000, 1000), 875);
    EXPECT_EQ(ListenFFmpegThread::ProgressGaugeValue(-1, 1000, 1000), 0);
    EXPECT_EQ(ListenFFmpegThread::ProgressGaugeValue(5000, 1000, 1000), 1000);
    EXPECT_EQ(ListenFFmpegThread::ProgressGaugeValue(10, 0, 1000), 0);
}

} // namespace
