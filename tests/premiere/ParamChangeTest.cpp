// Parameter changes through the real plug-in: the custom frame-rate field follows the frame-rate
// popup, the resolution buttons divide the source size, the file extension follows the format.

#include "core/util/TextConversion.h"
#include "tests/shared/ExporterTestSupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace tvx::test::exporter {
namespace {

using namespace ppro;

// Tests call Start themselves rather than relying on SetUp, so a case can pass its own options
// first. TearDown checks balance only if Start made a host.
class ExporterParamsFixture : public ::testing::Test {
protected:
    // A failed ASSERT inside a void helper returns only from Start, not from the test body. Each
    // step must succeed for the parameters to exist.
    void Start(pprohost::HostOptions options = PluginOptions()) {
        host = std::make_unique<pprohost::PproHost>(std::move(options));
        std::string error;
        ASSERT_TRUE(host->Load(error)) << error;
        ASSERT_EQ(host->BeginInstance(), 0);
        ASSERT_EQ(host->GenerateDefaultParams(), 0);
        ASSERT_EQ(host->PostProcessParams(), 0);
    }

    // Every test ends its instance here, so every test also checks that suites and memory balance.
    void TearDown() override {
        if (host) {
            host->EndInstance();
            const auto problems = host->BalanceProblems();
            EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
        }
    }

    // Returns a reference into the host's stored tree, so an edit made through it is what the
    // plug-in reads on the next selector.
    pprohost::StoredParam& Param(const char* identifier) {
        auto* p = host->Params().Find(identifier);
        EXPECT_NE(p, nullptr) << identifier;
        return *p;
    }

    // Stays null until Start runs.
    std::unique_ptr<pprohost::PproHost> host;
};

// A sentinel no real popup value takes. The test swaps it for one second of ticks, the value that
// selects Custom.
constexpr PrTime kCustom = INT64_MIN;

struct FrameRateCase {
    const char* name;
    PrTime popup;  // kCustom: one second of ticks
    int sourceFps; // 0: a damaged source without a frame rate
    bool customEnabled;
};

void PrintTo(const FrameRateCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameRateChangeTest : public ExporterParamsFixture,
                            public ::testing::WithParamInterface<FrameRateCase> {};

// The disabled flag is first set to the opposite of the expected result, so the check can only
// pass if ValidateParamChanged wrote it. The custom value itself must stay at its default of 48.
TEST_P(FrameRateChangeTest, CustomFieldIsEnabledOnlyForCustom) {
    auto options = PluginOptions();
    options.source.fpsNum = GetParam().sourceFps;
    Start(options);
    const PrTime t = options.ticksPerSecond;
    Param(kParamVideoFPS).values.value.timeValue =
        GetParam().popup == kCustom ? t : GetParam().popup;
    Param(kParamCustomFPS).values.disabled = GetParam().customEnabled ? 1 : 0; // the opposite
    EXPECT_EQ(host->ValidateParamChanged(kParamVideoFPS), 0);
    EXPECT_EQ(Param(kParamCustomFPS).values.disabled, GetParam().customEnabled ? 0 : 1);
    EXPECT_EQ(Param(kParamCustomFPS).values.value.intValue, 48) << "the rate itself is kept";
}

// Popup values are ticks per frame. The NTSC case divides before multiplying: with 705,600,000
// ticks it gives 23,520 × 1001 = 23,543,520.
INSTANTIATE_TEST_SUITE_P(
    Popups, FrameRateChangeTest,
    ::testing::Values(FrameRateCase{"Custom", kCustom, 24, true},
                      FrameRateCase{"TwentyFive", pprohost::kDefaultTicksPerSecond / 25, 24, false},
                      FrameRateCase{"NtscRate", pprohost::kDefaultTicksPerSecond / 30000 * 1001, 24,
                                    false},
                      // A damaged preset falls back to the source's rate instead of dividing by 0.
                      FrameRateCase{"ZeroFallsBackToSource", 0, 24, false},
                      FrameRateCase{"NegativeFallsBackToSource", -5, 24, false},
                      FrameRateCase{"ZeroWithoutSourceRate", 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The popup holds one second, the Custom value, yet changing the width must leave the custom field
// disabled; only a frame-rate change updates it.
TEST_F(ExporterParamsFixture, OtherParameterChangesTouchNothing) {
    Start();
    Param(kParamVideoFPS).values.value.timeValue = host->Options().ticksPerSecond;
    EXPECT_EQ(host->ValidateParamChanged(kParamVideoWidth), 0);
    EXPECT_EQ(Param(kParamCustomFPS).values.disabled, 1);
}

// A button identifier, the source size at press time, and the width and height expected
// afterwards.
struct ResolutionCase {
    const char* name;
    const char* button;
    int sourceWidth;
    int sourceHeight;
    int width;
    int height;
};

void PrintTo(const ResolutionCase& c, std::ostream* os) {
    *os << c.name;
}

class ResolutionButtonTest : public ExporterParamsFixture,
                             public ::testing::WithParamInterface<ResolutionCase> {};

// Both fields start disabled, so the later checks prove the press enabled them.
TEST_P(ResolutionButtonTest, DividesTheSourceSizeWithinTheRange) {
    Start();
    // The source changes after the tree was made: the button reads it when pressed.
    host->Options().source.width = GetParam().sourceWidth;
    host->Options().source.height = GetParam().sourceHeight;
    Param(kParamVideoWidth).values.disabled = 1;
    // The press answers kResultParamsChanged, telling the host to reread the tree.
    EXPECT_EQ(host->ParamButton(GetParam().button, true), kResultParamsChanged);
    EXPECT_EQ(Param(kParamVideoWidth).values.value.intValue, GetParam().width);
    EXPECT_EQ(Param(kParamVideoHeight).values.value.intValue, GetParam().height);
    EXPECT_EQ(Param(kParamVideoWidth).values.disabled, 0);
    EXPECT_EQ(Param(kParamVideoHeight).values.disabled, 0);
}

// Integer division rounds down: 1921/2 = 960 and 1081/2 = 540, 1921/8 = 240 and 1080/8 = 135.
// 100/8 = 12 and 64/8 = 8 rise to the minimum of 16; 20000 and 17000 fall to 16384.
INSTANTIATE_TEST_SUITE_P(
    Buttons, ResolutionButtonTest,
    ::testing::Values(
        ResolutionCase{"Full", kParamResolutionButton1, 1921, 1081, 1921, 1081},
        ResolutionCase{"Half", kParamResolutionButton2, 1921, 1081, 960, 540},
        ResolutionCase{"Quarter", kParamResolutionButton4, 3840, 2160, 960, 540},
        ResolutionCase{"EighthRoundsDown", kParamResolutionButton8, 1921, 1080, 240, 135},
        ResolutionCase{"TooSmallIsClamped", kParamResolutionButton8, 100, 64, 16, 16},
        ResolutionCase{"TooLargeIsClamped", kParamResolutionButton1, 20000, 17000, 16384, 16384}),
    [](const auto& info) { return std::string(info.param.name); });

// Format 1 gives mp4 and 2 gives mov. A rename value of 1 gives ext for either format.
struct ExtensionCase {
    const char* name;
    int format;
    int rename;
    const char* extension;
};

void PrintTo(const ExtensionCase& c, std::ostream* os) {
    *os << c.name;
}

class FileExtensionTest : public ExporterParamsFixture,
                          public ::testing::WithParamInterface<ExtensionCase> {};

// The extension comes back as UTF-16 and is converted to UTF-8 to compare with the expected text.
TEST_P(FileExtensionTest, FollowsFormatAndRenameSwitch) {
    Start();
    Param(kParamVideoCodec).values.value.intValue = GetParam().format;
    Param(kParamRenameFromExt).values.value.intValue = GetParam().rename;
    std::u16string extension;
    EXPECT_EQ(host->QueryFileExtension(extension), 0);
    EXPECT_EQ(Utf16ToUtf8(extension), GetParam().extension);
}

INSTANTIATE_TEST_SUITE_P(Formats, FileExtensionTest,
                         ::testing::Values(ExtensionCase{"Mov", 2, 0, "mov"},
                                           ExtensionCase{"Mp4", 1, 0, "mp4"},
                                           ExtensionCase{"RenameEvenForMp4", 1, 1, "ext"},
                                           ExtensionCase{"RenameForMov", 2, 1, "ext"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The codec-preferences button's stored record is copied before a resolution button is pressed and
// compared after, so the press must not write into it.
TEST_F(ExporterParamsFixture, ButtonsDoNotChangeTheStoredRecord) {
    Start();
    const auto before = Param(kParamCodecPrefsButton).arb;
    host->ParamButton(kParamResolutionButton2, false);
    EXPECT_EQ(Param(kParamCodecPrefsButton).arb, before);
}

TEST_F(ExporterParamsFixture, AlphaSwitchIsDisabledForCodecsWithoutAlpha) {
    Start();
    // The default settings are H.264, which carries no alpha.
    EXPECT_EQ(Param(kParamRenderAlpha).values.disabled, 1);
    EXPECT_EQ(Utf16ToUtf8(Param(kParamRenderAlpha).name), "Export Alpha Channel");
}

} // namespace
} // namespace tvx::test::exporter
