// The render's start and end through the real plug-in, in this process, so that the host's books
// and this process's children can be looked at after each: a host call of StartAdding that fails
// leaves nothing held and no encoder running, whether or not the host ends the render after.

#include "AePluginTestSupport.h"
#include "testhosts/aftereffects/RenderJob.h"
#include "testhosts/aftereffects/WorldSource.h"

#include <cstdio>
#include <map>
#include <set>

namespace tvx::test::output_module {
namespace {

using aehost::RenderJobOptions;
using aehost::RenderOutcome;

RenderJobOptions SmallRender(const test::ScratchFolder& scratch) {
    RenderJobOptions job;
    aehost::ModuleJob module;
    module.outputPath = scratch / "out.mov";
    module.codecKind = 7;
    job.modules.push_back(module);
    job.width = 64;
    job.height = 36;
    job.frames = 2;
    return job;
}

bool Failed(const RenderOutcome& outcome, const std::string& text) {
    for (const auto& f : outcome.failures) {
        if (f.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        out += l + "\n";
    }
    return out;
}

struct HostCall {
    std::string function;
    int nth; // among the calls of that function since the entry
};

// Every host call made inside `callback` in a clean render (the host's trace after its entry).
std::vector<HostCall> CallsInside(const std::vector<std::string>& trace,
                                  const std::string& callback) {
    std::vector<HostCall> calls;
    std::map<std::string, int> seen;
    bool afterEntry = false;
    bool inside = false;
    for (const std::string& entry : trace) {
        if (entry.rfind("> ", 0) == 0 || entry.rfind("< ", 0) == 0) {
            afterEntry = afterEntry || entry == "< EntryPointFunc";
            inside = entry == "> " + callback;
            continue;
        }
        if (!afterEntry) {
            continue;
        }
        const int nth = ++seen[entry];
        if (inside) {
            calls.push_back({entry, nth});
        }
    }
    return calls;
}

// Loads the plug-in into `host`, made with tracing on, and renders `job` through it, which must
// succeed: the host's trace then holds every call a clean render makes.
testing::AssertionResult LoadAndRenderCleanly(AeHost& host, const RenderJobOptions& job,
                                              std::FILE* out) {
    std::string error;
    if (!host.Load(error))
        return testing::AssertionFailure() << error;
    if (host.CallEntry() != ae::kErrNone)
        return testing::AssertionFailure() << "the plug-in's entry point failed";
    const RenderOutcome clean = aehost::RunRender(host, job, out);
    if (!clean.callbacksSucceeded)
        return testing::AssertionFailure() << Join(clean.failures);
    return testing::AssertionSuccess();
}

class StartAddingFailureTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { unsetenv("TVX_FFMPEG"); }
    test::ScratchFolder scratch{"tvx-export", test::ScratchFolder::kWithSettings};
};

// One host, as After Effects is one process: a clean render shows the calls, then each fails in
// turn with the call counts started afresh.
TEST_P(StartAddingFailureTest, EveryFailingHostCallLeavesNothingBehind) {
    const bool endAfterFailure = GetParam();
    AeHostOptions options = PluginOptions();
    options.trace = true;
    AeHost host(options);
    RenderJobOptions traced = SmallRender(scratch);
    traced.modules[0].outputPath = scratch / "traced.mov";
    std::FILE* out = std::tmpfile();
    ASSERT_TRUE(LoadAndRenderCleanly(host, traced, out));
    const std::vector<HostCall> calls = CallsInside(host.Trace(), "StartAdding");
    ASSERT_GT(calls.size(), 20u) << "StartAdding asks the host for the paths, options and facts";
    host.Options().trace = false;

    for (const HostCall& call : calls) {
        SCOPED_TRACE(call.function + "@" + std::to_string(call.nth));
        host.Failures() = aehost::FailurePlan();
        host.Failures().AddFailure(call.function, call.nth, ae::kErrHostFailure);
        RenderJobOptions job = SmallRender(scratch);
        job.endAfterFailedStart = endAfterFailure;
        const RenderOutcome outcome = aehost::RunRender(host, job, out);
        EXPECT_TRUE(Failed(outcome, "StartAdding of output module 1 answered 1"))
            << Join(outcome.failures);
        EXPECT_EQ(outcome.framesRendered, 0);
        EXPECT_TRUE(host.BalanceProblems().empty()) << Join(host.BalanceProblems());
        EXPECT_TRUE(LiveChildren().empty()) << "an encoder outlived the failed start";
        EXPECT_FALSE(fs::exists(scratch / "out.mov"));
        EXPECT_FALSE(fs::exists(scratch / "out.mov.audio.wav"));
    }
    std::fclose(out);
}

INSTANTIATE_TEST_SUITE_P(EndAdding, StartAddingFailureTest, ::testing::Bool(),
                         [](const auto& info) {
                             return std::string(info.param ? "HostEndsTheRender" : "HostStops");
                         });

// A host call inside a frame, sound or end callback that fails, each in turn: a render that a
// callback failed ends as a failure, whatever the call. Its encoders end, and nothing of it stays
// but the encode log: no short movie under the output's name, no temporary or report file. A
// render whose callbacks all succeeded despite the failed call is whole.
TEST(RenderCallbackFailureTest, EveryFailingHostCallOfAFrameSoundOrEndFailsTheRender) {
    unsetenv("TVX_FFMPEG");
    test::ScratchFolder scratch{"tvx-export", test::ScratchFolder::kWithSettings};
    AeHostOptions options = PluginOptions();
    options.trace = true;
    AeHost host(options);
    RenderJobOptions traced = SmallRender(scratch);
    traced.modules[0].outputPath = scratch / "traced.mov";
    std::FILE* out = std::tmpfile();
    ASSERT_TRUE(LoadAndRenderCleanly(host, traced, out));
    fs::remove(scratch / "traced.mov");
    std::vector<HostCall> calls;
    for (const char* callback : {"AddFrame", "AddSoundChunk", "EndAdding"}) {
        const std::vector<HostCall> inside = CallsInside(host.Trace(), callback);
        calls.insert(calls.end(), inside.begin(), inside.end());
    }
    ASSERT_GE(calls.size(), 12u) << "each callback opens the options; frames lock a buffer";
    host.Options().trace = false;

    int failedRenders = 0;
    for (const HostCall& call : calls) {
        SCOPED_TRACE(call.function + "@" + std::to_string(call.nth));
        host.Failures() = aehost::FailurePlan();
        host.Failures().AddFailure(call.function, call.nth, ae::kErrHostFailure);
        testing::internal::CaptureStderr();
        const RenderOutcome outcome = aehost::RunRender(host, SmallRender(scratch), out);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(LiveChildren().empty()) << "an encoder outlived the render";
        EXPECT_TRUE(host.BalanceProblems().empty()) << Join(host.BalanceProblems());
        if (outcome.callbacksSucceeded) {
            const auto video =
                test::StreamsOfType(test::Probe(scratch / "out.mov", scratch), "video");
            ASSERT_EQ(video.size(), 1u);
            EXPECT_EQ(video[0].at("nb_frames"), "2");
            EXPECT_EQ(scratch.Names(), std::set<std::string>{"out.mov"});
        } else {
            ++failedRenders;
            // The encode log says why.
            EXPECT_EQ(scratch.Names(), std::set<std::string>{"out.mov.log"})
                << Join(outcome.failures) << errors;
        }
        for (const std::string& name : scratch.Names()) {
            fs::remove(scratch / name);
        }
    }
    EXPECT_GE(failedRenders, 10);
    std::fclose(out);
}

// A module whose options cannot be initialised: the render fails with the callback's answer, and
// the books balance once the module is dropped (the old options the host handed in are the
// host's own to free when the plug-in never took them).
TEST(InitOutputSpecFailureTest, EveryFailingHostCallLeavesTheBooksBalanced) {
    unsetenv("TVX_FFMPEG");
    test::ScratchFolder scratch{"tvx-export", test::ScratchFolder::kWithSettings};
    AeHostOptions options = PluginOptions();
    options.trace = true;
    AeHost host(options);
    std::FILE* out = std::tmpfile();
    ASSERT_TRUE(LoadAndRenderCleanly(host, SmallRender(scratch), out));
    const std::vector<HostCall> calls = CallsInside(host.Trace(), "InitOutputSpec");
    ASSERT_GE(calls.size(), 8u) << "InitOutputSpec reads, makes, installs and frees options";
    host.Options().trace = false;

    int refused = 0;
    for (const HostCall& call : calls) {
        SCOPED_TRACE(call.function + "@" + std::to_string(call.nth));
        host.Failures() = aehost::FailurePlan();
        host.Failures().AddFailure(call.function, call.nth, ae::kErrHostFailure);
        const RenderOutcome outcome = aehost::RunRender(host, SmallRender(scratch), out);
        // Reading the old options' session before freeing them may fail without harm.
        const bool failed = Failed(outcome, "InitOutputSpec answered 17");
        EXPECT_TRUE(failed || outcome.callbacksSucceeded) << Join(outcome.failures);
        refused += failed ? 1 : 0;
        EXPECT_TRUE(host.BalanceProblems().empty()) << Join(host.BalanceProblems());
    }
    EXPECT_GE(refused, 8);
    std::fclose(out);
}

class RenderPathTest : public PluginTest {
protected:
    // A ".mov" module of the small render's settings and facts, its options made; with sound
    // or without.
    ae::OutputModuleRec& RenderModule(bool withSound) {
        RenderJobOptions job = SmallRender(scratch);
        if (!withSound) {
            job.audioChannels = 0;
        }
        ae::OutputModuleRec& om = NewModule(2);
        std::vector<std::uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(aehost::BuildOptionsBytes(job.modules[0], 2, bytes, error)) << error;
        EXPECT_TRUE(aehost::MakeOutSpecFacts(job, job.modules[0], om.spec.facts, error)) << error;
        om.spec.options = host->Handles().NewWithBytes("stored", bytes);
        EXPECT_EQ(host->InitOutputSpec(om), ae::kErrNone);
        return om;
    }
    aehost::WorldSource source{{64, 36, false, false, false, {}, 0}};
};

// After EndAdding the module has no ExportSession: frames and sound are refused without touching
// anything, and a second EndAdding does nothing.
TEST_F(RenderPathTest, CallsWithoutARenderAnswerWithoutTouchingNothing) {
    ae::OutputModuleRec& om = NewModule(2);
    ASSERT_EQ(host->InitOutputSpec(om), ae::kErrNone);
    ASSERT_EQ(host->EndAdding(om), ae::kErrNone); // no render: the session simply goes
    std::vector<std::uint8_t> world(64 * 36 * 4, 0);
    const ae::World w{0, 64, 36, 64 * 4, world.data()};
    EXPECT_EQ(host->AddFrame(om, 0, 1, w), ae::kErrGeneric);
    const std::int16_t samples[4] = {};
    EXPECT_EQ(host->AddSoundChunk(om, ae::Time{0, 48000}, 2, samples), ae::kErrGeneric);
    EXPECT_EQ(host->EndAdding(om), ae::kErrNone);
    ExpectBalancedAfterDisposal({&om});
}

// The same module renders twice: the second start finds no ExportSession and makes one.
TEST_F(RenderPathTest, TwoRendersInARowOfOneModule) {
    ae::OutputModuleRec& om = RenderModule(false);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        om.spec.facts.outputPath = scratch / ("take" + std::to_string(pass) + ".mov");
        EXPECT_EQ(host->SetOutputFile(om), ae::kErrUseDefault);
        ASSERT_EQ(host->StartAdding(om), ae::kErrNone);
        for (int f = 0; f < 2; ++f) {
            EXPECT_EQ(host->AddFrame(om, f, 2, source.Draw(std::uint32_t(f))), ae::kErrNone);
        }
        EXPECT_EQ(host->EndAdding(om), ae::kErrNone);
        EXPECT_TRUE(fs::exists(om.spec.facts.outputPath));
    }
    EXPECT_TRUE(LiveChildren().empty());
    ExpectBalancedAfterDisposal({&om});
}

// A record damaged after it was loaded renders with the defaults, still in its module's container.
TEST_F(RenderPathTest, DamagedRecordRendersWithTheDefaults) {
    ae::OutputModuleRec& om = RenderModule(false);
    auto* record = static_cast<std::uint8_t*>(host->Handles().Lock(om.spec.options));
    record[100] ^= 0x10;
    host->Handles().Unlock(om.spec.options);
    EXPECT_EQ(host->SetOutputFile(om), ae::kErrUseDefault);
    ASSERT_EQ(host->StartAdding(om), ae::kErrNone);
    const tvxOS installed = RecordIn(om.spec.options);
    EXPECT_TRUE(IsStamped(installed));
    EXPECT_EQ(installed.Get(tvxOS::SlotCodecKind), 1u);
    EXPECT_EQ(installed.Get(tvxOS::SlotContainer), 2u);
    EXPECT_EQ(host->AddFrame(om, 0, 1, source.Draw(0)), ae::kErrNone);
    EXPECT_EQ(host->EndAdding(om), ae::kErrNone);
    const auto video = test::StreamsOfType(test::Probe(scratch / "out.mov", scratch), "video");
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0].at("codec_name"), "h264");
    ExpectBalancedAfterDisposal({&om});
}

TEST_F(RenderPathTest, FrameRateOfZeroFailsTheStartClearly) {
    ae::OutputModuleRec& om = RenderModule(true);
    om.spec.facts.fps = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(host->StartAdding(om), ae::kErrGeneric);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("frame rate is 0"), std::string::npos) << errors;
    EXPECT_EQ(host->EndAdding(om), ae::kErrNone);
    EXPECT_TRUE(LiveChildren().empty());
    EXPECT_TRUE(scratch.Names().empty());
    ExpectBalancedAfterDisposal({&om});
}

// Times whose scale is 0 say nothing; they never divide.
TEST_F(RenderPathTest, TimesWithoutAScaleRenderAsZero) {
    ae::OutputModuleRec& om = RenderModule(true);
    om.spec.facts.duration = {48, 0};
    ae::CompRec& comp = *om.spec.item->comp;
    comp.displayStart = {100, 0};
    comp.workAreaStart = {5, 0};
    comp.workAreaDuration = {7, 0};
    EXPECT_EQ(host->SetOutputFile(om), ae::kErrUseDefault);
    ASSERT_EQ(host->StartAdding(om), ae::kErrNone);
    EXPECT_EQ(host->AddFrame(om, 0, 1, source.Draw(0)), ae::kErrNone);
    EXPECT_EQ(host->EndAdding(om), ae::kErrNone);
    EXPECT_TRUE(fs::exists(scratch / "out.mov"));
    ExpectBalancedAfterDisposal({&om});
}

} // namespace
} // namespace tvx::test::output_module
