// The settings button's stored record, as the host gives it back on post-processing: loaded when
// its checksum holds, repaired into the defaults otherwise, always stored as a full, stamped
// 264-byte record with container MOV and the current host's kind.

#include "tests/shared/ExporterTestSupport.h"

#include <functional>
#include <gtest/gtest.h>

namespace tvx::test::exporter {
namespace {

using namespace ppro;

struct StoredCase {
    const char* name;
    std::function<std::vector<std::uint8_t>()> stored;
    bool loaded; // the stored settings were taken
    // Slots that must hold these values afterwards (beyond container, kind and stamp).
    std::vector<std::pair<tvxOS::Slot, std::uint64_t>> expect;
};

void PrintTo(const StoredCase& c, std::ostream* os) {
    *os << c.name;
}

tvxOS DefaultsFor(std::uint64_t hostKind) {
    tvxOS r;
    tvxOS_SetDefaults(r);
    r.Set(tvxOS::SlotContainer, 2);
    r.Set(tvxOS::SlotHostKind, hostKind);
    StampParamsRecord(r);
    return r;
}

// A record of `payload` bytes after the checksum, checksummed as an old or short record is.
std::vector<std::uint8_t> ShortRecord(std::size_t payload, std::uint64_t version) {
    tvxOS r = CustomRecord();
    r.Set(tvxOS::SlotRecordVersion, version);
    r.Set(tvxOS::SlotChecksum, ParamsChecksum(r.data() + 8, payload));
    return Bytes(r, 8 + payload);
}

class StoredRecordTest : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredRecordTest, LoadsOrRepairsAndStoresAStampedRecord) {
    const StoredCase& c = GetParam();
    pprohost::PproHost host(PluginOptions()); // Premiere Pro: kind 2
    std::string error;
    ASSERT_TRUE(host.Load(error)) << error;
    ASSERT_EQ(host.BeginInstance(), 0);
    ASSERT_EQ(host.GenerateDefaultParams(), 0);
    auto* button = host.Params().Find(kParamCodecPrefsButton);
    ASSERT_NE(button, nullptr);
    button->arb = c.stored();

    ASSERT_EQ(host.PostProcessParams(), 0);

    ASSERT_EQ(button->arb.size(), tvxOS::Size);
    const tvxOS result = RecordFrom(button->arb);
    EXPECT_TRUE(IsStamped(result));
    EXPECT_EQ(result.Get(tvxOS::SlotContainer), 2u);
    EXPECT_EQ(result.Get(tvxOS::SlotHostKind), 2u);
    if (!c.loaded) {
        tvxOS expected = DefaultsFor(2);
        EXPECT_EQ(result, expected) << "expected the defaults with the reset flag";
        EXPECT_EQ(result.Get(tvxOS::SlotRecordReset), 1u);
    }
    for (const auto& [slot, value] : c.expect) {
        EXPECT_EQ(result.Get(slot), value) << "slot at offset " << slot;
    }
    host.EndInstance();
    EXPECT_TRUE(host.BalanceProblems().empty());
}

const tvxOS kDefaults = DefaultsFor(2);

INSTANTIATE_TEST_SUITE_P(
    Records, StoredRecordTest,
    ::testing::Values(
        StoredCase{"Nothing", [] { return std::vector<std::uint8_t>(); }, false, {}},
        StoredCase{"TwentyFourBytes", [] { return Bytes(CustomRecord(), 24); }, false, {}},
        StoredCase{"TenBytes", [] { return Bytes(CustomRecord(), 10); }, false, {}},
        StoredCase{"Valid96Bytes",
                   [] { return ShortRecord(88, 22); },
                   true,
                   {{tvxOS::SlotRecordReset, 0},
                    {tvxOS::SlotCodecKind, 7},
                    {tvxOS::SlotQuality, 55},
                    {tvxOS::SlotBitrateMbps, CustomRecord().Get(tvxOS::SlotBitrateMbps)},
                    // Beyond the 88 payload bytes the defaults stay.
                    {tvxOS::SlotSpeed, kDefaults.Get(tvxOS::SlotSpeed)},
                    {tvxOS::SlotHapChunks, kDefaults.Get(tvxOS::SlotHapChunks)}}},
        StoredCase{"Version13",
                   [] {
                       auto bytes = ShortRecord(184, 13);
                       bytes.resize(tvxOS::Size); // an old record stored whole
                       const tvxOS full = CustomRecord();
                       std::copy(full.data() + 192, full.data() + 264, bytes.begin() + 192);
                       return bytes;
                   },
                   true,
                   {{tvxOS::SlotCodecKind, 7},
                    {tvxOS::SlotBitDepth, 2},
                    // An old record carries nothing past offset 184.
                    {tvxOS::SlotColorRange, kDefaults.Get(tvxOS::SlotColorRange)},
                    {tvxOS::SlotRecordVersion, 22}}},
        StoredCase{"BadChecksum",
                   [] {
                       auto bytes = Bytes(CustomRecord());
                       bytes[45] ^= 0x10;
                       return bytes;
                   },
                   false,
                   {}},
        StoredCase{"AnotherHostKind",
                   [] { return Bytes(CustomRecord(3)); },
                   true,
                   {{tvxOS::SlotCodecKind, 7}, {tvxOS::SlotQuality, 55}, {tvxOS::SlotSpeed, 2}}},
        StoredCase{"LongerThanTheRecord",
                   [] {
                       // An After Effects handle given whole: the tail is ignored, and the
                       // exporter never writes past its own record.
                       auto bytes = Bytes(CustomRecord());
                       bytes.resize(400, 0xEE);
                       return bytes;
                   },
                   true,
                   {{tvxOS::SlotCodecKind, 7}, {tvxOS::SlotHapChunks, 4}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StoredRecordTest, MediaEncoderStampsItsOwnKind) {
    auto options = PluginOptions();
    options.appCode = kAppMediaEncoder;
    pprohost::PproHost host(options);
    std::string error;
    ASSERT_TRUE(host.Load(error)) << error;
    ASSERT_EQ(host.BeginInstance(), 0);
    host.GenerateDefaultParams();
    const tvxOS defaults = RecordFrom(host.Params().Find(kParamCodecPrefsButton)->arb);
    EXPECT_EQ(defaults, DefaultsFor(3));
    host.Params().Find(kParamCodecPrefsButton)->arb = Bytes(CustomRecord(2));
    host.PostProcessParams();
    const tvxOS loaded = RecordFrom(host.Params().Find(kParamCodecPrefsButton)->arb);
    EXPECT_EQ(loaded.Get(tvxOS::SlotHostKind), 3u);
    EXPECT_EQ(loaded.Get(tvxOS::SlotCodecKind), 7u);
    host.EndInstance();
    EXPECT_TRUE(host.BalanceProblems().empty());
}

} // namespace
} // namespace tvx::test::exporter
