// What a render leaves in the host's process once it has ended: no descriptor of its pipes or
// files, no reader thread and no child, reaped or not, whether the render finished or failed.
// A plug-in lives as long as the host: whatever one render leaks, a day of renders multiplies.

#include "RenderDriver.h"
#include "core/runner/ListenFFmpegThread.h"

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

using namespace tvx::test;
using namespace tvx::test::session;

size_t EntriesIn(const char* folder) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++count;
    return count;
}

// True when the process has no child left, running or waiting to be reaped.
bool NoChildLeft() {
    errno = 0;
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

struct LeftBehindCase {
    const char* name;
    int hostKind;
    int codecKind;
    int width;
    // Drives the render to its end; the session is still alive afterwards.
    std::function<void(RenderDriver&, const ScratchFolder&)> run;
};

void PrintTo(const LeftBehindCase& c, std::ostream* os) {
    *os << c.name;
}

void WholeRender(RenderDriver& render, const ScratchFolder&) {
    render.Render();
}

// The video child is killed while frames still arrive.
void EncoderKilledMidRender(RenderDriver& render, const ScratchFolder& folder) {
    bool ok = render.LaunchAndPullAudio();
    for (int i = 0; ok && i < 6; ++i)
        ok = render.WriteFrame(i);
    EncodersWriting((folder / "clip.mov").string(), true);
    for (int i = 6; ok && i < render.spec.frames; ++i)
        ok = render.WriteFrame(i);
    render.session->EndCompression();
}

// The final name is taken by a folder once the render runs, so the mux child fails.
void MuxFails(RenderDriver& render, const ScratchFolder& folder) {
    render.afterLaunch = [&] { fs::create_directory(folder / "clip.mov"); };
    render.Render();
}

class LeftBehind : public testing::TestWithParam<LeftBehindCase> {};

TEST_P(LeftBehind, NothingOutlivesTheEndOfARender) {
    const LeftBehindCase& row = GetParam();
    {
        // The process-wide probe and the toolkit open what they keep on first use.
        ScratchFolder warmUp{"tvx-session"};
        RenderSpec spec;
        RenderDriver render(spec, warmUp / "clip.mov");
        ASSERT_TRUE(render.Render()) << render.LastError();
    }
    const size_t descriptors = EntriesIn("/proc/self/fd");
    const size_t threads = EntriesIn("/proc/self/task");
    ASSERT_TRUE(NoChildLeft());

    ScratchFolder folder{"tvx-session"};
    RenderSpec spec;
    spec.hostKind = row.hostKind;
    spec.codecKind = row.codecKind;
    if (row.codecKind == 1)
        spec.container = 3;
    spec.width = row.width;
    spec.frames = 24;
    auto render = std::make_unique<RenderDriver>(spec, folder / "clip.mov");
    row.run(*render, folder);

    // The end itself closes, waits and joins: nothing is left for the destructor to do.
    EXPECT_EQ(EntriesIn("/proc/self/fd"), descriptors);
    EXPECT_EQ(EntriesIn("/proc/self/task"), threads);
    EXPECT_TRUE(NoChildLeft());
    for (int i = 0; i < CompressionSession::kRunnerCount; ++i) {
        const ListenFFmpegThread* runner = render->session->Runner(i);
        if (runner && runner->IsLaunched()) {
            EXPECT_TRUE(runner->IsJoined()) << "runner " << i;
        }
    }

    render->host->ReplaceCompressionSession(nullptr);
    render.reset();
    EXPECT_EQ(EntriesIn("/proc/self/fd"), descriptors);
    EXPECT_EQ(EntriesIn("/proc/self/task"), threads);
}

INSTANTIATE_TEST_SUITE_P(Renders, LeftBehind,
                         testing::Values(LeftBehindCase{"PremiereFinished", 2, 7, 64, WholeRender},
                                         LeftBehindCase{"AfterEffectsMuxed", 1, 7, 64, WholeRender},
                                         LeftBehindCase{"OddSizeRefused", 2, 1, 63, WholeRender},
                                         LeftBehindCase{"EncoderKilledMidRender", 2, 7, 64,
                                                        EncoderKilledMidRender},
                                         LeftBehindCase{"MuxFails", 1, 7, 64, MuxFails}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
