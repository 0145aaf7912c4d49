// Start-up registration through the real plug-in: listed for Premiere Pro and Media Encoder up
// to version 27.x, hidden for 28.0 and later and inside After Effects.

#include "core/util/TextConversion.h"
#include "core/util/Utf16Buffer.h"
#include "tests/shared/ExporterTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>

namespace tvx::test::exporter {
namespace {

using namespace ppro;

// One start-up scenario: the application code and three-part version the test host reports,
// whether its version query succeeds, whether it refuses the App Info suite, and whether the
// exporter is expected to hide itself.
struct RegistrationCase {
    const char* name;
    uint32 appCode;
    uint32 version[3];
    bool versionAvailable;
    bool refuseAppInfo;
    bool hidden;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const RegistrationCase& c, std::ostream* os) {
    *os << c.name;
}

class RegistrationTest : public ::testing::TestWithParam<RegistrationCase> {};

// Reads a NUL-terminated UTF-16 string at a byte offset inside the record, bounded to 256 code
// units, which is 512 bytes: for the name at offset 8 that is exactly the span 8 to 520 that the
// hidden case allows the exporter to write.
std::string Utf16At(const ExporterInfoRec& info, std::size_t offset) {
    const auto* text =
        reinterpret_cast<const char16_t*>(reinterpret_cast<const std::uint8_t*>(&info) + offset);
    return Utf16ToUtf8(BoundedUtf16(text, 256));
}

TEST_P(RegistrationTest, WritesTheTableOrHidesItself) {
    const RegistrationCase& c = GetParam();
    // The scenario is applied to the host's options before the host is built; the host reads them
    // when it is constructed.
    auto options = PluginOptions();
    options.appCode = c.appCode;
    std::copy(c.version, c.version + 3, options.version);
    options.versionAvailable = c.versionAvailable;
    // With the suite refused, the exporter cannot ask which application it runs in; the
    // AppInfoRefused case expects it to stay listed.
    if (c.refuseAppInfo) {
        options.refusedSuites.insert("MediaCore App Info Suite");
    }
    // Load must succeed before Startup, which calls the plug-in's entry point with the record.
    pprohost::PproHost host(options);
    std::string error;
    ASSERT_TRUE(host.Load(error)) << error;

    // The host's own bytes: whatever the exporter does not write must stay as they were.
    ExporterInfoRec info;
    // A known fill pattern plus a copy in `before` makes every byte the exporter leaves alone
    // detectable.
    std::memset(&info, 0xA5, sizeof info);
    const ExporterInfoRec before = info;
    ASSERT_EQ(host.Startup(info), 0);

    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&info);
    const auto* old = reinterpret_cast<const std::uint8_t*>(&before);
    // A hidden exporter may touch only the name field and the word at 1044; the ASSERT stops at
    // the first other byte that differs from the copy.
    if (c.hidden) {
        EXPECT_EQ(Utf16At(info, 8), "Tessavox [Not Supported]");
        EXPECT_EQ(ReadU32(bytes, 1044), 1u);
        for (std::size_t i = 0; i < sizeof info; ++i) {
            const bool written = (i >= 8 && i < 520) || (i >= 1044 && i < 1048);
            if (!written) {
                ASSERT_EQ(bytes[i], old[i]) << "byte " << i << " changed";
            }
        }
    } else {
        EXPECT_EQ(ReadU32(bytes, 4), 0x53444B5Fu); // 'SDK_'
        EXPECT_EQ(Utf16At(info, 8), "Tessavox");
        EXPECT_EQ(Utf16At(info, 520), "mov");
        EXPECT_EQ(ReadU32(bytes, 1032), FourCC('T', 'V', 'X', 'P'));
        // Each pair is a byte offset and the 32-bit value the listed table must hold there.
        const std::pair<std::size_t, uint32> words[] = {{1036, 0},  {1040, 0}, {1044, 0},
                                                        {1048, 1},  {1052, 1}, {1056, 1},
                                                        {1068, 10}, {1076, 1}, {1080, 0}};
        for (const auto& [offset, value] : words) {
            EXPECT_EQ(ReadU32(bytes, offset), value) << "offset " << offset;
        }
        // The host's words between the ones the table names are left alone.
        for (std::size_t offset : {0u, 1060u, 1064u, 1072u}) {
            // These words sit between the named fields, so they must still hold the 0xA5 fill.
            EXPECT_EQ(ReadU32(bytes, offset), ReadU32(old, offset)) << "offset " << offset;
        }
    }
    // After Shutdown, the host must find no acquire without its release, and the App Info suite
    // must no longer be held, whether or not it was refused.
    host.Shutdown();
    EXPECT_TRUE(host.BalanceProblems().empty());
    EXPECT_EQ(host.Ledger().HeldCount("MediaCore App Info Suite", 3), 0);
}

// Up to 27.x is listed, even at 27.99.99; 28.0 and 31.2 are hidden, as is After Effects at any
// version. An unknown application, a refused App Info suite, or a failed version query all keep
// the exporter listed, the last two even though version 30 is reported.
INSTANTIATE_TEST_SUITE_P(
    Hosts, RegistrationTest,
    ::testing::Values(
        RegistrationCase{"PremierePro_27_1_3", kAppPremierePro, {27, 1, 3}, true, false, false},
        RegistrationCase{"MediaEncoder_27", kAppMediaEncoder, {27, 0, 0}, true, false, false},
        RegistrationCase{"PremiereElements", kAppPremiereElements, {24, 0, 0}, true, false, false},
        RegistrationCase{"Version_27_9999", kAppPremierePro, {27, 99, 99}, true, false, false},
        RegistrationCase{"Version_28_0", kAppPremierePro, {28, 0, 0}, true, false, true},
        RegistrationCase{"Version_31_2", kAppMediaEncoder, {31, 2, 0}, true, false, true},
        RegistrationCase{"AfterEffects", kAppAfterEffects, {24, 0, 0}, true, false, true},
        RegistrationCase{
            "UnknownApplication", FourCC('X', 'Y', 'Z', 'W'), {27, 0, 0}, true, false, false},
        RegistrationCase{"AppInfoRefused", kAppPremierePro, {30, 0, 0}, true, true, false},
        RegistrationCase{"VersionQueryFails", kAppPremierePro, {30, 0, 0}, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Without Startup having run, each listed selector gets kResultUnsupported, even with no parameter
// block; selector 14 alone answers 0.
TEST(SelectorTest, UnhandledSelectorsAnswerMinus100AndFourteenAnswersZero) {
    pprohost::PproHost host(PluginOptions());
    std::string error;
    ASSERT_TRUE(host.Load(error)) << error;
    for (int32 selector : {11, 12, 15, 16, 99, -1}) {
        EXPECT_EQ(host.Call(selector, nullptr), kResultUnsupported) << "selector " << selector;
    }
    EXPECT_EQ(host.Call(14, nullptr), 0);
    EXPECT_EQ(host.Shutdown(), 0);
}

} // namespace
} // namespace tvx::test::exporter
