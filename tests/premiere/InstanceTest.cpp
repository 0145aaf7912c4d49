// The life of an exporter instance: suites acquired at begin, every one released at end, the
// instance's memory given back, whatever the host refused.

#include "tests/shared/ExporterTestSupport.h"

#include <gtest/gtest.h>

namespace tvx::test::exporter {
namespace {

using namespace ppro;

// One parameter set: a readable name that becomes the test-name suffix, and the suite names the
// host refuses to hand out at begin.
struct RefusalCase {
    const char* name;
    std::vector<std::string> refused;
};

// GoogleTest calls this overload to print the parameter in failure messages, so only the case name
// shows instead of a raw dump of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class InstanceBalanceTest : public ::testing::TestWithParam<RefusalCase> {};

// Each case drives every selector once, then checks after end that acquires equal releases and no
// block is live, whichever suites the host held back.
TEST_P(InstanceBalanceTest, EveryParameterSelectorLeavesSuitesAndMemoryBalanced) {
    auto options = PluginOptions();
    for (const auto& s : GetParam().refused) {
        options.refusedSuites.insert(s);
    }
    // Host-allocated answers (time code, pixel formats) must come back through the memory suite.
    options.source.hasTimecode = true;
    options.source.timecodeNum = 3600;
    options.source.timecodeDen = 1;
    options.source.pixelFormatsFirst = {1, 2, 3};
    options.source.pixelFormatsSecond = {4};
    pprohost::PproHost host(options);
    std::string error;
    // ASSERT stops the test here, so no selector runs against a host that failed to load.
    ASSERT_TRUE(host.Load(error)) << error;

    ASSERT_EQ(host.BeginInstance(), 0);
    ASSERT_NE(host.Instance(), nullptr);
    EXPECT_EQ(host.Ledger().LiveBlocks(), 1u) << "the instance is the one block held";
    // A refused suite is simply not held: nothing to release for it later.
    EXPECT_EQ(host.Ledger().TotalAcquires(), 21 - static_cast<int>(GetParam().refused.size()));
    // The selectors run in a host's usual order: defaults, post-processing, a value change, a
    // button press, then the extension query. Their results are ignored; only the balance after
    // end is checked.
    host.GenerateDefaultParams();
    host.PostProcessParams();
    host.ValidateParamChanged(kParamVideoFPS);
    host.ParamButton(kParamResolutionButton2, true);
    std::u16string extension;
    host.QueryFileExtension(extension);

    // EndInstance answers 0 and clears the stored instance pointer, which the next line checks.
    EXPECT_EQ(host.EndInstance(), 0);
    EXPECT_EQ(host.Instance(), nullptr);
    // Only the first problem is printed, which keeps the failure short; the emptiness check covers
    // them all.
    const auto problems = host.BalanceProblems();
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
    // Counts alone can balance while the wrong suite is released, so BalanceProblems above is
    // checked as well.
    EXPECT_EQ(host.Ledger().TotalAcquires(), host.Ledger().TotalReleases());
    EXPECT_EQ(host.Ledger().LiveBlocks(), 0u);
}

// The lambda turns each case's name into the test name, so a failure reads as, for example,
// Refusals/InstanceBalanceTest.EveryParameterSelectorLeavesSuitesAndMemoryBalanced/MarkersAndPixels.
INSTANTIATE_TEST_SUITE_P(
    Refusals, InstanceBalanceTest,
    ::testing::Values(RefusalCase{"NothingRefused", {}},
                      RefusalCase{"MarkersAndPixels",
                                  {"Marker Suite", "Premiere PPix Suite", "Premiere PPix 2 Suite"}},
                      RefusalCase{"ParameterSuite", {"MediaCore Export Param Suite"}},
                      RefusalCase{"ExportInfoAndTime",
                                  {"MediaCore Export Info Suite", "Premiere Time Suite"}},
                      RefusalCase{"LastSuite", {"MediaCore Sequence Info Suite"}}),
    [](const auto& info) { return std::string(info.param.name); });

// HeldCount keys on name and version together, so the two Sequence Audio Suite versions are
// counted apart, one each.
TEST(InstanceTest, HoldsEverySuiteBetweenBeginAndEnd) {
    pprohost::PproHost host(PluginOptions());
    std::string error;
    ASSERT_TRUE(host.Load(error)) << error;
    ASSERT_EQ(host.BeginInstance(), 0);
    // 21 suites: the memory suite, then the others in the host's order, two of one name.
    EXPECT_EQ(host.Ledger().TotalAcquires(), 21);
    EXPECT_EQ(host.Ledger().HeldCount("Premiere Memory Manager Suite", 4), 1);
    EXPECT_EQ(host.Ledger().HeldCount("MediaCore Export Param Suite", 7), 1);
    EXPECT_EQ(host.Ledger().HeldCount("MediaCore Sequence Audio Suite", 1), 1);
    EXPECT_EQ(host.Ledger().HeldCount("MediaCore Sequence Audio Suite", 2), 1);
    EXPECT_EQ(host.Ledger().HeldCount("MediaCore Sequence Info Suite", 9), 1);
    EXPECT_EQ(host.Ledger().HeldCount("MediaCore App Info Suite", 3), 1);
    EXPECT_EQ(host.EndInstance(), 0);
    EXPECT_TRUE(host.BalanceProblems().empty());
}

// The host fails the first allocation, so BeginInstance has no block to put its state in.
TEST(InstanceTest, RefusedMemoryAnswersAnErrorAndLaterSelectorsStaySafe) {
    auto options = PluginOptions();
    options.failAllocationAt = 1; // the instance's own block
    pprohost::PproHost host(options);
    std::string error;
    ASSERT_TRUE(host.Load(error)) << error;
    // The failure surfaces as kResultOutOfMemory, and no instance pointer is stored.
    EXPECT_EQ(host.BeginInstance(), kResultOutOfMemory);
    EXPECT_EQ(host.Instance(), nullptr);
    // A host that goes on anyway gets answers, not a crash.
    EXPECT_EQ(host.GenerateDefaultParams(), kResultOutOfMemory);
    EXPECT_EQ(host.PostProcessParams(), kResultOutOfMemory);
    EXPECT_EQ(host.ValidateParamChanged(kParamVideoFPS), kResultOutOfMemory);
    EXPECT_EQ(host.ParamButton(kParamResolutionButton1, false), kResultOutOfMemory);
    std::u16string extension;
    EXPECT_EQ(host.QueryFileExtension(extension), kResultOutOfMemory);
    // Ending an instance that never started still answers 0.
    EXPECT_EQ(host.EndInstance(), 0);
    EXPECT_TRUE(host.BalanceProblems().empty()) << "the memory suite is released again";
}

// BeginInstance answers kResultMissingSuite, keeps no instance and leaves the ledger balanced.
TEST(InstanceTest, WithoutBasicSuiteBeginAnswersSeven) {
    auto options = PluginOptions();
    options.noBasicSuite = true;
    pprohost::PproHost host(options);
    std::string error;
    ASSERT_TRUE(host.Load(error)) << error;
    EXPECT_EQ(host.BeginInstance(), kResultMissingSuite);
    EXPECT_EQ(host.Instance(), nullptr);
    EXPECT_TRUE(host.BalanceProblems().empty());
}

// Options() returns the live options and the host reads them at each call, so this change affects
// only EndInstance.
TEST(InstanceTest, EndWithoutBasicSuiteStillGivesEverythingBack) {
    pprohost::PproHost host(PluginOptions());
    std::string error;
    ASSERT_TRUE(host.Load(error)) << error;
    ASSERT_EQ(host.BeginInstance(), 0);
    host.GenerateDefaultParams();
    // The host ends the instance with standard parameters that carry no basic suite.
    host.Options().noBasicSuite = true;
    EXPECT_EQ(host.EndInstance(), 0);
    EXPECT_EQ(host.Ledger().LiveBlocks(), 0u) << "the instance's block is freed";
    const auto problems = host.BalanceProblems();
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
}

// Instance() holds only the most recent begin, and EndInstance ends that one. The first instance
// is ended through a direct Call that carries its pointer in an InstanceRec.
TEST(InstanceTest, TwoInstancesLiveSideBySide) {
    pprohost::PproHost host(PluginOptions());
    std::string error;
    ASSERT_TRUE(host.Load(error)) << error;
    ASSERT_EQ(host.BeginInstance(), 0);
    void* first = host.Instance();
    host.GenerateDefaultParams();
    ASSERT_EQ(host.BeginInstance(), 0);
    void* second = host.Instance();
    EXPECT_NE(first, second);
    EXPECT_EQ(host.EndInstance(), 0);
    // End the first one as well.
    ppro::InstanceRec rec{host.ExporterID(), 0, first};
    // Only after both ends can the ledger balance, because each instance holds its own block.
    EXPECT_EQ(host.Call(ppro::kSelEndInstance, &rec), 0);
    EXPECT_TRUE(host.BalanceProblems().empty());
}

} // namespace
} // namespace tvx::test::exporter
