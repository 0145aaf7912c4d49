// The options handle through its life, through the real plug-in and the host's books: made with
// or without old options, flattened, made again from the flat copy, disposed (a byte copy too),
// described, and the callbacks that only answer.

#include "AePluginTestSupport.h"

namespace tvx::test::output_module {
namespace {

class OptionsHandleTest : public PluginTest {};

TEST_F(OptionsHandleTest, NewModulesHoldTheDefaultsForTheirContainer) {
    for (int index : {2, 3}) {
        ae::OutputModuleRec& om = NewModule(index);
        bool interacted = false;
        ASSERT_EQ(host->InitOutputSpec(om, &interacted), ae::kErrNone);
        EXPECT_TRUE(interacted);
        ASSERT_NE(om.spec.options, nullptr);
        const auto bytes = Bytes(om.spec.options);
        ASSERT_EQ(bytes.size(), kOptionsSize);
        const tvxOS r = RecordIn(om.spec.options);
        EXPECT_TRUE(IsStamped(r));
        EXPECT_EQ(r.Get(tvxOS::SlotContainer), std::uint64_t(index));
        EXPECT_EQ(r.Get(tvxOS::SlotHostKind), 1u);
        EXPECT_EQ(r.Get(tvxOS::SlotRecordReset), 1u) << "the defaults are in force";
        EXPECT_EQ(r.Get(tvxOS::SlotCodecKind), 1u);
        EXPECT_EQ(r.Get(tvxOS::SlotQuality), 70u);
        EXPECT_NE(PointerIn(bytes), 0u) << "a live handle holds its ExportSession";
        ExpectBalancedAfterDisposal({&om});
    }
}

struct OldOptionsCase {
    const char* name;
    std::vector<std::uint8_t> stored;
    std::uint64_t codecKind; // expected after the load
    std::uint64_t quality;
    double bitrate;
    std::uint64_t reset;
};

void PrintTo(const OldOptionsCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<std::uint8_t> Prefix(const tvxOS& r, std::size_t size) {
    std::vector<std::uint8_t> bytes(size, 0);
    std::memcpy(bytes.data(), r.data(), std::min(size, tvxOS::Size));
    return bytes;
}

// A record of 88 stored bytes whose checksum covers its 80 payload bytes (offsets 8 to 87), in
// a 96-byte handle.
std::vector<std::uint8_t> ShortRecordHandle() {
    tvxOS r = CustomRecord(kHostAfterEffects, 2);
    r.Set(tvxOS::SlotChecksum, ParamsChecksum(r.data() + 8, 80));
    return Prefix(r, 96);
}

std::vector<std::uint8_t> DamagedHandle() {
    auto bytes = Prefix(CustomRecord(kHostAfterEffects, 2), kOptionsSize);
    bytes[100] ^= 0x10;
    return bytes;
}

class OldOptionsTest : public PluginTest, public ::testing::WithParamInterface<OldOptionsCase> {};

// The stored record is the old handle less its trailing 8 bytes, loaded by the record's load rule.
TEST_P(OldOptionsTest, LoadsTheStoredRecordWithoutItsPointer) {
    const OldOptionsCase& c = GetParam();
    ae::OutputModuleRec& om = NewModule(2);
    ae::MemHandle old = host->Handles().NewWithBytes("stored options", c.stored);
    om.spec.options = old;
    bool interacted = false;
    ASSERT_EQ(host->InitOutputSpec(om, &interacted), ae::kErrNone);
    EXPECT_TRUE(interacted);
    EXPECT_FALSE(host->Handles().IsAlive(old)) << "the old options are the module's to free";
    ASSERT_NE(om.spec.options, old);
    const tvxOS r = RecordIn(om.spec.options);
    EXPECT_TRUE(IsStamped(r));
    EXPECT_EQ(r.Get(tvxOS::SlotContainer), 2u);
    EXPECT_EQ(r.Get(tvxOS::SlotHostKind), 1u);
    EXPECT_EQ(r.Get(tvxOS::SlotCodecKind), c.codecKind);
    EXPECT_EQ(r.Get(tvxOS::SlotQuality), c.quality);
    EXPECT_EQ(r.GetDouble(tvxOS::SlotBitrateMbps), c.bitrate);
    EXPECT_EQ(r.Get(tvxOS::SlotRecordReset), c.reset);
    ExpectBalancedAfterDisposal({&om});
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, OldOptionsTest,
    ::testing::Values(
        OldOptionsCase{"FourBytes", {1, 2, 3, 4}, 1, 70, 4.0, 1},
        // Slots up to offset 80 come from the store; the bit rate at 88 keeps its default.
        OldOptionsCase{"NinetySixBytes", ShortRecordHandle(), 7, 55, 4.0, 0},
        OldOptionsCase{"WholeHandle", Prefix(CustomRecord(kHostAfterEffects, 2), kOptionsSize), 7,
                       55, 12.5, 0},
        // 264 bytes less 8 leave 248 stored bytes: the checksum over 256 cannot match them.
        OldOptionsCase{"BareRecord", Prefix(CustomRecord(kHostAfterEffects, 2), tvxOS::Size), 1, 70,
                       4.0, 1},
        OldOptionsCase{"BadChecksum", DamagedHandle(), 1, 70, 4.0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OptionsHandleTest, FlattenedOptionsCarryTheRecordAndNoPointer) {
    ae::OutputModuleRec& om = NewModule(2);
    om.spec.options = host->Handles().NewWithBytes(
        "stored", Prefix(CustomRecord(kHostAfterEffects, 2), kOptionsSize));
    ASSERT_EQ(host->InitOutputSpec(om), ae::kErrNone);
    const auto live = Bytes(om.spec.options);

    ae::MemHandle flat = nullptr;
    ASSERT_EQ(host->GetFlatOutputOptions(om, flat), ae::kErrNone);
    ASSERT_NE(flat, nullptr);
    const auto flatBytes = Bytes(flat);
    ASSERT_EQ(flatBytes.size(), kOptionsSize);
    EXPECT_EQ(PointerIn(flatBytes), 0u);
    EXPECT_TRUE(std::equal(live.begin() + 8, live.begin() + 264, flatBytes.begin() + 8));
    tvxOS r;
    std::memcpy(r.data(), flatBytes.data(), tvxOS::Size);
    EXPECT_TRUE(IsStamped(r));

    // The project is opened again: a module made from the flat copy holds the same settings.
    ae::OutputModuleRec& reopened = NewModule(2);
    reopened.spec.options = flat; // the host hands its copy over as old options
    ASSERT_EQ(host->InitOutputSpec(reopened), ae::kErrNone);
    EXPECT_FALSE(host->Handles().IsAlive(flat));
    const auto again = Bytes(reopened.spec.options);
    EXPECT_TRUE(std::equal(live.begin(), live.begin() + 264, again.begin()));
    EXPECT_NE(PointerIn(again), 0u);
    EXPECT_NE(PointerIn(again), PointerIn(live)) << "each module has its own ExportSession";
    ExpectBalancedAfterDisposal({&om, &reopened});
}

TEST_F(OptionsHandleTest, ModuleWithoutOptionsFlattensToNothing) {
    ae::OutputModuleRec& om = NewModule(3);
    ae::MemHandle flat = nullptr;
    EXPECT_EQ(host->GetFlatOutputOptions(om, flat), ae::kErrNone);
    EXPECT_EQ(flat, nullptr);
    EXPECT_TRUE(host->BalanceProblems().empty());
}

// A byte copy names the original's ExportSession without owning it: whichever goes first, the
// session is deleted once, with its own handle.
TEST_F(OptionsHandleTest, DisposingALiveHandleAndItsByteCopy) {
    for (bool copyFirst : {true, false}) {
        ae::OutputModuleRec& om = NewModule(2);
        ASSERT_EQ(host->InitOutputSpec(om), ae::kErrNone);
        ae::MemHandle live = om.spec.options;
        ae::MemHandle copy = host->Handles().NewWithBytes("duplicate", Bytes(live));
        ASSERT_EQ(PointerIn(Bytes(copy)), PointerIn(Bytes(live)));
        if (copyFirst) {
            EXPECT_EQ(host->DisposeOutputOptions(om, copy), ae::kErrNone);
            EXPECT_EQ(host->DisposeOutputOptions(om, live), ae::kErrNone);
        } else {
            EXPECT_EQ(host->DisposeOutputOptions(om, live), ae::kErrNone);
            EXPECT_EQ(host->DisposeOutputOptions(om, copy), ae::kErrNone);
        }
        EXPECT_FALSE(host->Handles().IsAlive(live));
        EXPECT_FALSE(host->Handles().IsAlive(copy));
        EXPECT_TRUE(host->BalanceProblems().empty())
            << ::testing::PrintToString(host->BalanceProblems());
    }
}

TEST_F(OptionsHandleTest, DescribingAByteCopyWritesOnlyTheName) {
    ae::OutputModuleRec& om = NewModule(2);
    ASSERT_EQ(host->InitOutputSpec(om), ae::kErrNone);
    ae::MemHandle live = om.spec.options;
    ae::MemHandle copy = host->Handles().NewWithBytes("duplicate", Bytes(live));
    om.spec.options = copy;
    ae::Verbiage v{};
    ASSERT_EQ(host->GetOutputInfo(om, v), ae::kErrNone);
    EXPECT_STREQ(v.name, "Tessavox");
    EXPECT_STREQ(v.type, "");
    EXPECT_STREQ(v.subType, "");
    EXPECT_EQ(host->DisposeOutputOptions(om, copy), ae::kErrNone);
    om.spec.options = live;
    ExpectBalancedAfterDisposal({&om});
}

TEST_F(OptionsHandleTest, InitOverALiveHandleDeletesItsSessionBeforeFreeingIt) {
    ae::OutputModuleRec& om = NewModule(2);
    ASSERT_EQ(host->InitOutputSpec(om), ae::kErrNone);
    ae::MemHandle first = om.spec.options;
    ASSERT_EQ(host->InitOutputSpec(om), ae::kErrNone);
    EXPECT_FALSE(host->Handles().IsAlive(first));
    EXPECT_NE(om.spec.options, first);
    // Under AddressSanitizer a session freed twice, or used after, stops the run here.
    ae::Verbiage v{};
    EXPECT_EQ(host->GetOutputInfo(om, v), ae::kErrNone);
    ExpectBalancedAfterDisposal({&om});
}

TEST_F(OptionsHandleTest, OutputInfoDescribesTheSettings) {
    ae::OutputModuleRec& om = NewModule(2);
    om.spec.options = host->Handles().NewWithBytes(
        "stored", Prefix(CustomRecord(kHostAfterEffects, 2), kOptionsSize));
    ASSERT_EQ(host->InitOutputSpec(om), ae::kErrNone);
    ae::Verbiage v{};
    ASSERT_EQ(host->GetOutputInfo(om, v), ae::kErrNone);
    EXPECT_STREQ(v.name, "Tessavox");
    EXPECT_STREQ(v.type, "Tessavox");
    const std::string description = v.subType;
    EXPECT_EQ(description.rfind("ProRes HQ", 0), 0u) << description;
    EXPECT_NE(description.find("\nTessavox v1.12.2"), std::string::npos) << description;
    ExpectBalancedAfterDisposal({&om});
}

// A stored record is validated before anything is derived from it, and stays as it was stored.
TEST_F(OptionsHandleTest, OutOfRangeSettingsAreRepairedNotRewritten) {
    tvxOS stored = CustomRecord(kHostAfterEffects, 2);
    stored.Set(tvxOS::SlotCodecKind, 99);
    StampParamsRecord(stored);
    ae::OutputModuleRec& om = NewModule(2);
    om.spec.options = host->Handles().NewWithBytes("stored", Prefix(stored, kOptionsSize));
    ASSERT_EQ(host->InitOutputSpec(om), ae::kErrNone);
    ae::Verbiage v{};
    ASSERT_EQ(host->GetOutputInfo(om, v), ae::kErrNone);
    EXPECT_EQ(std::string(v.subType).rfind("H264", 0), 0u) << v.subType;
    EXPECT_EQ(RecordIn(om.spec.options).Get(tvxOS::SlotCodecKind), 99u);
    ExpectBalancedAfterDisposal({&om});
}

TEST_F(OptionsHandleTest, CallbacksThatOnlyAnswer) {
    ae::OutputModuleRec& om = NewModule(3);
    ASSERT_EQ(host->InitOutputSpec(om), ae::kErrNone);
    ae::uint32 depths = 0;
    EXPECT_EQ(host->GetDepths(om, depths), ae::kErrNone);
    EXPECT_EQ(depths, 0x18C0u);
    EXPECT_EQ(host->WriteLabels(om), ae::kErrUseDefault);
    EXPECT_EQ(host->GetSizes(om), ae::kErrUseDefault);
    EXPECT_EQ(host->GetOutputSuffix(om), ae::kErrUseDefault);
    EXPECT_EQ(host->Flush(om), ae::kErrNone);
    EXPECT_EQ(host->OutputInfoChanged(om), ae::kErrNone);
    EXPECT_EQ(host->SetUserData(om), ae::kErrNone);
    EXPECT_EQ(host->AddMarker(om), ae::kErrNone);
    EXPECT_EQ(host->Idle(om), ae::kErrNone);
    ExpectBalancedAfterDisposal({&om});
}

// The format options and our own menu commands are tried through tvx-ae-host
// (tests/aftereffects_dialogs).
TEST_F(OptionsHandleTest, AfterEffectsOwnCommandsArePassedOn) {
    const auto& given = host->Registration().commandsGiven;
    for (ae::int32 command : {1, 2, 2999, aehost::kFirstCommand + 100}) {
        ASSERT_EQ(std::count(given.begin(), given.end(), command), 0);
        bool handled = true;
        EXPECT_EQ(host->RunCommand(command, handled), ae::kErrNone);
        EXPECT_FALSE(handled) << command;
    }
    // The separator is not a command of the plug-in's to pass on or take: still passed on.
    bool handled = true;
    EXPECT_EQ(host->RunCommand(given.front(), handled), ae::kErrNone);
    EXPECT_FALSE(handled);
    EXPECT_TRUE(host->BalanceProblems().empty());
}

class RefusedSuiteTest : public PluginTest {
protected:
    void SetUp() override {
        options.failures.AddRefusedSuite("AEGP Memory Suite:1");
        PluginTest::SetUp();
    }
};

TEST_F(RefusedSuiteTest, CallbackWithoutItsSuiteAnswers516AndHoldsNothing) {
    ae::OutputModuleRec& om = NewModule(2);
    EXPECT_EQ(host->InitOutputSpec(om), ae::kErrMissingSuite);
    EXPECT_EQ(om.spec.options, nullptr);
    EXPECT_TRUE(host->BalanceProblems().empty())
        << ::testing::PrintToString(host->BalanceProblems());
}

} // namespace
} // namespace tvx::test::output_module
