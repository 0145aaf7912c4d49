/*
 * Tests the 264-byte settings record and how it maps to wxCodecInfo: slot layout and encoding,
 * defaults, round trips through tvxOS_FromCodecInfo and tvxOS_ToCodecInfo, ValidateSettings
 * repairs and full resets, tvxOS_SetDefaults, and the checksum that StampParamsRecord writes. Each
 * slot is eight little-endian bytes addressed by its byte offset. The checksum sits at offset 0
 * and covers offset 8 to the end. Most checks build records with RecordOf and compare them whole,
 * so a stray change to any slot shows up.
 */
#include "core/model/tvxOS.h"
#include "core/model/wxCodecInfo.h"
#include "tests/shared/SettingsRecords.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using tvx::test::CustomSettings;

// One expected slot value. Slot enumerators are byte offsets into the record, as the offset loops
// and the size check rely on.
struct SlotValue {
    tvxOS::Slot slot;
    uint64_t value;
};

// The default record, slot by slot.
const std::vector<SlotValue> kDefaultSlots = {
    {tvxOS::SlotRecordVersion, 22},
    {tvxOS::SlotRecordValid, 1},
    {tvxOS::SlotRecordReset, 1},
    {tvxOS::SlotContainer, 1},
    {tvxOS::SlotCodecKind, 1},
    {tvxOS::SlotStreaming, 0},
    {tvxOS::SlotReservedSwitch, 0},
    {tvxOS::SlotH264Profile, 3},
    {tvxOS::SlotQuality, 70},
    {tvxOS::SlotRateMode, 1},
    {tvxOS::SlotBitrateMbps, std::bit_cast<uint64_t>(4.0)},
    {tvxOS::SlotSpeed, 5},
    {tvxOS::SlotAlphaDepth8, 0},
    {tvxOS::SlotHapSnappy, 1},
    {tvxOS::SlotHapChunks, 1},
    {tvxOS::SlotHostKind, 0},
    {tvxOS::SlotFileSizeGB, std::bit_cast<uint64_t>(0.7)},
    {tvxOS::SlotTune, 1},
    {tvxOS::SlotGop, 0},
    {tvxOS::SlotAudioCodec, 1},
    {tvxOS::SlotVrMode, 1},
    {tvxOS::SlotHapDxtEncoder, 2},
    {tvxOS::SlotBitDepth, 1},
    {tvxOS::SlotColorRange, 1},
    {tvxOS::SlotChroma, 1},
    {tvxOS::SlotGifDownscaleStep, 18},
    {tvxOS::SlotGifColorsStep, 18},
    {tvxOS::SlotHevcTagHvc1, 1},
    {tvxOS::SlotAudioKbps, 0},
    {tvxOS::SlotWorkflowRenderMarkers, 0},
    {tvxOS::SlotReserved, 0},
    {tvxOS::SlotWorkflowRemoveDuplicateMarkers, 0},
};

// Fills a fresh record from the settings, so any slot tvxOS_FromCodecInfo does not write, such as
// the checksum, keeps the value it started with.
tvxOS RecordOf(const wxCodecInfo& info) {
    tvxOS record;
    tvxOS_FromCodecInfo(record, info);
    return record;
}

} // namespace

// Quality 0x0102 lands at offset 72 as 02 01 followed by zeros. Host kind -2 at offset 128 is FE
// followed by seven FF. Bitrate 4.0 at offset 88 is the bits of the double, lowest byte first. The
// last slot ends exactly at the 264-byte size.
TEST(ParamsRecord, SlotsAreLittleEndianAtTheirOffsets) {
    wxCodecInfo info;
    info.quality = 0x0102;
    info.hostKind = -2;
    info.bitrateMbps = 4.0;
    const tvxOS record = RecordOf(info);

    const uint8_t quality[8] = {0x02, 0x01, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(record.data() + 72, quality, 8));
    // Integers are sign-extended to 64 bits.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(record.bytes[128 + i], i == 0 ? 0xFE : 0xFF) << i;
    }
    const uint64_t bits = std::bit_cast<uint64_t>(4.0);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(record.bytes[88 + i], static_cast<uint8_t>(bits >> (8 * i))) << i;
    }
    EXPECT_EQ(tvxOS::Size, 264u);
    EXPECT_EQ(tvxOS::SlotWorkflowRemoveDuplicateMarkers + 8, tvxOS::Size);
}

// Starting from a zero record, forced validation rebuilds every default. Writing back does not
// touch the checksum slot, so it stays 0.
TEST(ParamsRecord, ZeroRecordValidatedWithForceGivesTheDefaultRecord) {
    tvxOS record;
    wxCodecInfo info;
    tvxOS_ToCodecInfo(record, info);
    info.ValidateSettings(true);
    tvxOS_FromCodecInfo(record, info);
    for (const SlotValue& slot : kDefaultSlots) {
        EXPECT_EQ(record.Get(slot.slot), slot.value) << "slot at " << slot.slot;
    }
    EXPECT_EQ(record.Get(tvxOS::SlotChecksum), 0u);
}

// Facts such as size and frame rate start at 0 or neutral values, and the persisted settings
// already equal the default record without any validation.
TEST(ParamsRecord, NewObjectStartsWithDefaultsAndZeroedFacts) {
    wxCodecInfo info;
    EXPECT_TRUE(info.recordReset);
    EXPECT_EQ(info.hostKind, 0);
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(info.height, 0);
    EXPECT_EQ(info.audioChannels, 0);
    EXPECT_EQ(info.frameRate, 0.0f);
    EXPECT_EQ(info.frameRateRational.numerator, 0);
    EXPECT_EQ(info.frameRateRational.denominator, 1u);
    EXPECT_EQ(info.ambisonicLayout, -1);
    EXPECT_EQ(info.pixelAspectNum, 1u);
    EXPECT_EQ(info.pixelAspectDen, 1u);
    EXPECT_TRUE(info.reimportSafe);
    EXPECT_TRUE(info.bt709);
    EXPECT_DOUBLE_EQ(info.alphaBitrateFactor, 1.0);
    EXPECT_EQ(info.summaryText[0], 0);

    const tvxOS record = RecordOf(info);
    for (const SlotValue& slot : kDefaultSlots) {
        EXPECT_EQ(record.Get(slot.slot), slot.value) << "slot at " << slot.slot;
    }
}

// Converting back must give the same record byte for byte, so every persisted field is read and
// written symmetrically.
TEST(ParamsRecord, EverySettingSurvivesARoundTrip) {
    wxCodecInfo original = CustomSettings();
    const tvxOS record = RecordOf(original);

    wxCodecInfo loaded;
    tvxOS_ToCodecInfo(record, loaded);
    EXPECT_EQ(RecordOf(loaded), record);
    EXPECT_FALSE(loaded.recordReset);
    EXPECT_EQ(loaded.codecKind, original.codecKind);
    EXPECT_EQ(loaded.hostKind, original.hostKind);
    EXPECT_DOUBLE_EQ(loaded.bitrateMbps, original.bitrateMbps);
    EXPECT_DOUBLE_EQ(loaded.fileSizeGB, original.fileSizeGB);
    EXPECT_EQ(loaded.audioKbps, original.audioKbps);
    EXPECT_TRUE(loaded.workflowRemoveDuplicateMarkers);

    // Validation keeps confirmed settings that are all in range.
    loaded.ValidateSettings(false);
    EXPECT_EQ(RecordOf(loaded), record);
}

// Writing must leave the checksum and reserved slots as they were, and must store version 22 even
// when the settings carry 13.
TEST(ParamsRecord, WritingLeavesChecksumAndReservedSlotAndAlwaysWritesVersion22) {
    tvxOS record;
    record.Set(tvxOS::SlotChecksum, 0x1122334455667788ull);
    record.Set(tvxOS::SlotReserved, 0xDEADBEEFull);
    wxCodecInfo info;
    info.recordVersion = 13;
    tvxOS_FromCodecInfo(record, info);
    EXPECT_EQ(record.Get(tvxOS::SlotChecksum), 0x1122334455667788ull);
    EXPECT_EQ(record.Get(tvxOS::SlotReserved), 0xDEADBEEFull);
    EXPECT_EQ(record.Get(tvxOS::SlotRecordVersion), 22u);
}

// Reading keeps the low 32 bits and sign-extends them. 0x1FFFFFFFF gives 0xFFFFFFFF and so all 64
// bits set; 0x80000003 gives 0xFFFFFFFF80000003; 0x100000005 gives 5. Validation then returns the
// out-of-range quality and speed to 70 and 5, while gop 5 and codecKind 7 stay. The cleared reset
// slot means no full reset happens.
TEST(ParamsRecord, ReadingTakesLow32BitsAndFlagsOnlyWhenExactlyOne) {
    tvxOS record;
    tvxOS_SetDefaults(record);
    record.Set(tvxOS::SlotRecordReset, 0);
    record.Set(tvxOS::SlotCodecKind, 0x100000007ull); // high bits ignored
    record.Set(tvxOS::SlotStreaming, 2);              // a switch reads as on when not 0
    record.Set(tvxOS::SlotQuality, 0x1FFFFFFFFull);   // low 32 bits all set
    record.Set(tvxOS::SlotGop, 0x100000005ull);       // 64-bit field: low 32 bits, sign-extended
    record.Set(tvxOS::SlotSpeed, 0x80000003ull);      // top of the low 32 bits set

    wxCodecInfo info;
    tvxOS_ToCodecInfo(record, info);
    EXPECT_EQ(info.codecKind, 7);
    EXPECT_TRUE(info.streaming);
    EXPECT_EQ(info.quality, std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(info.gop, 5u);
    EXPECT_EQ(info.speed, 0xFFFFFFFF80000003ull);

    info.ValidateSettings(false);
    EXPECT_EQ(info.quality, 70u);
    EXPECT_EQ(info.speed, 5u);
    EXPECT_EQ(info.gop, 5u);
    EXPECT_EQ(info.codecKind, 7);
    EXPECT_FALSE(info.recordReset);

    // Valid and reset count only when exactly 1.
    record.Set(tvxOS::SlotRecordValid, 2);
    record.Set(tvxOS::SlotRecordReset, 3);
    tvxOS_ToCodecInfo(record, info);
    EXPECT_FALSE(info.recordValid);
    EXPECT_FALSE(info.recordReset);
}

// Width and summary are not persisted settings. The target keeps its own empty values for them
// while its record matches the source's.
TEST(ParamsRecord, CopySettingsCopiesEveryPersistedFieldAndNoFacts) {
    wxCodecInfo source = CustomSettings();
    source.width = 1920;
    source.summary = "derived";
    wxCodecInfo target;
    target.CopySettings(source);
    EXPECT_EQ(RecordOf(target), RecordOf(source));
    EXPECT_EQ(target.width, 0);
    EXPECT_TRUE(target.summary.empty());
}

// The original is destroyed before the copy is read, and the copy is changed after assignment.
// Both show that each object holds its own rational values.
TEST(ParamsRecord, CopiesOwnTheirRationals) {
    auto original = std::make_unique<wxCodecInfo>();
    original->frameRateRational = {30000, 1001, 30000, false};
    wxCodecInfo copy(*original);
    original.reset();
    EXPECT_EQ(copy.frameRateRational.numerator, 30000);
    EXPECT_EQ(copy.frameRateRational.denominator, 1001u);
    wxCodecInfo assigned;
    assigned = copy;
    copy.frameRateRational.numerator = 1;
    EXPECT_EQ(assigned.frameRateRational.numerator, 30000);
}

namespace {

// One repair check. spoil sets a single field out of range, and repaired tests that the field came
// back as its default. Captureless lambdas fill both function pointers.
struct FieldCase {
    const char* name;
    void (*spoil)(wxCodecInfo&);
    bool (*repaired)(const wxCodecInfo&);
};

// NaN and infinity must be repaired like out-of-range values. The file size case negates NaN to
// try a NaN with its sign bit set.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One field out of range at a time; each must come back as its default, alone.
// clang-format off
const FieldCase kFieldCases[] = {
    {"container 0", [](wxCodecInfo& i) { i.container = 0; }, [](const wxCodecInfo& i) { return i.container == 1; }},
    {"container 5", [](wxCodecInfo& i) { i.container = 5; }, [](const wxCodecInfo& i) { return i.container == 1; }},
    {"codecKind 0", [](wxCodecInfo& i) { i.codecKind = 0; }, [](const wxCodecInfo& i) { return i.codecKind == 1; }},
    {"codecKind 16", [](wxCodecInfo& i) { i.codecKind = 16; }, [](const wxCodecInfo& i) { return i.codecKind == 1; }},
    {"quality 101", [](wxCodecInfo& i) { i.quality = 101; }, [](const wxCodecInfo& i) { return i.quality == 70; }},
    {"h264Profile 4", [](wxCodecInfo& i) { i.h264Profile = 4; }, [](const wxCodecInfo& i) { return i.h264Profile == 3; }},
    {"rateMode 0", [](wxCodecInfo& i) { i.rateMode = 0; }, [](const wxCodecInfo& i) { return i.rateMode == 1; }},
    {"bitrate below", [](wxCodecInfo& i) { i.bitrateMbps = 0.0099; }, [](const wxCodecInfo& i) { return i.bitrateMbps == 4.0; }},
    {"bitrate above", [](wxCodecInfo& i) { i.bitrateMbps = 900.5; }, [](const wxCodecInfo& i) { return i.bitrateMbps == 4.0; }},
    {"bitrate NaN", [](wxCodecInfo& i) { i.bitrateMbps = kNaN; }, [](const wxCodecInfo& i) { return i.bitrateMbps == 4.0; }},
    {"bitrate infinite", [](wxCodecInfo& i) { i.bitrateMbps = kInf; }, [](const wxCodecInfo& i) { return i.bitrateMbps == 4.0; }},
    {"speed 9", [](wxCodecInfo& i) { i.speed = 9; }, [](const wxCodecInfo& i) { return i.speed == 5; }},
    {"hapChunks 0", [](wxCodecInfo& i) { i.hapChunks = 0; }, [](const wxCodecInfo& i) { return i.hapChunks == 1; }},
    {"hapChunks 17", [](wxCodecInfo& i) { i.hapChunks = 17; }, [](const wxCodecInfo& i) { return i.hapChunks == 1; }},
    {"reservedSwitch 2", [](wxCodecInfo& i) { i.reservedSwitch = 2; }, [](const wxCodecInfo& i) { return i.reservedSwitch == 0; }},
    {"reservedSwitch -1", [](wxCodecInfo& i) { i.reservedSwitch = -1; }, [](const wxCodecInfo& i) { return i.reservedSwitch == 0; }},
    {"fileSize below", [](wxCodecInfo& i) { i.fileSizeGB = 0.0009; }, [](const wxCodecInfo& i) { return i.fileSizeGB == 0.7; }},
    {"fileSize above", [](wxCodecInfo& i) { i.fileSizeGB = 401; }, [](const wxCodecInfo& i) { return i.fileSizeGB == 0.7; }},
    {"fileSize NaN", [](wxCodecInfo& i) { i.fileSizeGB = -kNaN; }, [](const wxCodecInfo& i) { return i.fileSizeGB == 0.7; }},
    {"tune 6", [](wxCodecInfo& i) { i.tune = 6; }, [](const wxCodecInfo& i) { return i.tune == 1; }},
    {"gop 301", [](wxCodecInfo& i) { i.gop = 301; }, [](const wxCodecInfo& i) { return i.gop == 0; }},
    {"audioCodec 4", [](wxCodecInfo& i) { i.audioCodec = 4; }, [](const wxCodecInfo& i) { return i.audioCodec == 1; }},
    {"vrMode 9", [](wxCodecInfo& i) { i.vrMode = 9; }, [](const wxCodecInfo& i) { return i.vrMode == 1; }},
    {"hapDxtEncoder 0", [](wxCodecInfo& i) { i.hapDxtEncoder = 0; }, [](const wxCodecInfo& i) { return i.hapDxtEncoder == 2; }},
    {"bitDepth 3", [](wxCodecInfo& i) { i.bitDepth = 3; }, [](const wxCodecInfo& i) { return i.bitDepth == 1; }},
    {"colorRange 0", [](wxCodecInfo& i) { i.colorRange = 0; }, [](const wxCodecInfo& i) { return i.colorRange == 1; }},
    {"chroma 5", [](wxCodecInfo& i) { i.chroma = 5; }, [](const wxCodecInfo& i) { return i.chroma == 1; }},
    {"gifDownscaleStep 19", [](wxCodecInfo& i) { i.gifDownscaleStep = 19; }, [](const wxCodecInfo& i) { return i.gifDownscaleStep == 18; }},
    {"gifColorsStep negative", [](wxCodecInfo& i) { i.gifColorsStep = static_cast<uint64_t>(-1); }, [](const wxCodecInfo& i) { return i.gifColorsStep == 18; }},
};
// clang-format on

} // namespace

// After repair, every slot from offset 8 on is compared with the unspoiled settings. A slot may
// differ only if it now holds the default record's value, so a repair that disturbs another slot,
// or writes anything but the default, fails. Offset 0, the checksum, is skipped.
TEST(ValidateSettings, RepairsEachFieldOutOfRangeAlone) {
    for (const FieldCase& c : kFieldCases) {
        wxCodecInfo info = CustomSettings();
        c.spoil(info);
        info.ValidateSettings(false);
        EXPECT_TRUE(c.repaired(info)) << c.name;
        EXPECT_FALSE(info.recordReset) << c.name;

        // Everything else stays as confirmed: compare with the unspoiled settings repaired the
        // same way.
        wxCodecInfo expected = CustomSettings();
        tvxOS actualRecord = RecordOf(info);
        tvxOS expectedRecord = RecordOf(expected);
        for (size_t offset = 8; offset < tvxOS::Size; offset += 8) {
            const auto slot = static_cast<tvxOS::Slot>(offset);
            if (actualRecord.Get(slot) != expectedRecord.Get(slot)) {
                wxCodecInfo defaults;
                EXPECT_EQ(actualRecord.Get(slot), RecordOf(defaults).Get(slot))
                    << c.name << ": slot " << offset << " changed but not to its default";
            }
        }
    }
}

TEST(ValidateSettings, AcceptsTheEdgesOfEachRange) {
    wxCodecInfo info = CustomSettings();
    info.bitrateMbps = 0.01;
    info.fileSizeGB = 400;
    info.quality = 0;
    info.speed = 8;
    info.hapChunks = 16;
    info.gop = 300;
    info.gifDownscaleStep = 0;
    info.container = 4;
    info.codecKind = 15;
    const tvxOS before = RecordOf(info);
    info.ValidateSettings(false);
    EXPECT_EQ(RecordOf(info), before);
}

// Forcing, a false valid flag, or a set reset flag each wipes the settings back to the defaults
// except host kind. The result is marked reset and valid at version 22, and feeding in version 13
// shows the version is rewritten too.
TEST(ValidateSettings, FullResetOnForceInvalidOrStickyResetKeepsOnlyHostKind) {
    struct Case {
        const char* name;
        bool force;
        bool valid;
        bool reset;
    };
    const Case cases[] = {
        {"force", true, true, false},
        {"valid flag 0", false, false, false},
        {"reset flag set", false, true, true},
    };
    // The expected result is a default object carrying the custom host kind.
    wxCodecInfo defaults;
    defaults.hostKind = CustomSettings().hostKind;
    for (const Case& c : cases) {
        wxCodecInfo info = CustomSettings();
        info.recordValid = c.valid;
        info.recordReset = c.reset;
        info.recordVersion = 13;
        info.ValidateSettings(c.force);
        EXPECT_EQ(RecordOf(info), RecordOf(defaults)) << c.name;
        EXPECT_EQ(info.hostKind, CustomSettings().hostKind) << c.name;
        EXPECT_EQ(info.audioKbps, 0u) << c.name;
        EXPECT_TRUE(info.recordReset) << c.name;
        EXPECT_TRUE(info.recordValid) << c.name;
        EXPECT_EQ(info.recordVersion, 22u) << c.name;
    }
}

// Host kind and audio rate have no range check, so even -77 and 123456789 survive validation.
TEST(ValidateSettings, KeepsAnyHostKindAndAudioRate) {
    wxCodecInfo info = CustomSettings();
    info.hostKind = -77;
    info.audioKbps = 123456789;
    info.ValidateSettings(false);
    EXPECT_EQ(info.hostKind, -77);
    EXPECT_EQ(info.audioKbps, 123456789u);
}

// Resetting rewrites the settings slots but keeps host kind, the reserved slot and the checksum
// exactly as they were.
TEST(ParamsRecord, SetDefaultsKeepsHostKindReservedSlotAndChecksum) {
    wxCodecInfo info = CustomSettings();
    tvxOS record = RecordOf(info);
    record.Set(tvxOS::SlotReserved, 0xABCDull);
    record.Set(tvxOS::SlotChecksum, 42);
    tvxOS_SetDefaults(record);

    wxCodecInfo defaults;
    defaults.hostKind = CustomSettings().hostKind;
    tvxOS expected = RecordOf(defaults);
    expected.Set(tvxOS::SlotReserved, 0xABCDull);
    expected.Set(tvxOS::SlotChecksum, 42);
    EXPECT_EQ(record, expected);
}

// Stamping rewrites version and valid flag before the sum is taken, so the checksum covers the
// stamped values: the 256 bytes at offsets 8 through 263.
TEST(ParamsChecksum, StampCoversBytes8To263) {
    wxCodecInfo info = CustomSettings();
    tvxOS record = RecordOf(info);
    record.Set(tvxOS::SlotRecordVersion, 9);
    record.Set(tvxOS::SlotRecordValid, 0);
    StampParamsRecord(record);
    EXPECT_EQ(record.Get(tvxOS::SlotRecordVersion), 22u);
    EXPECT_EQ(record.Get(tvxOS::SlotRecordValid), 1u);
    EXPECT_EQ(record.Get(tvxOS::SlotChecksum), ParamsChecksum(record.data() + 8, 256));
}

// Flipping the lowest bit, the highest bit, or all bits of any single covered byte must change the
// sum. The swap shows the sum depends on byte positions, not only on the byte values, and the
// 184-byte range shows the length counts.
TEST(ParamsChecksum, EveryChangedByteChangesTheChecksum) {
    wxCodecInfo info = CustomSettings();
    const tvxOS record = RecordOf(info);
    const uint64_t sum = ParamsChecksum(record.data() + 8, 256);
    EXPECT_EQ(sum, ParamsChecksum(record.data() + 8, 256));
    for (size_t at = 8; at < tvxOS::Size; ++at) {
        for (const uint8_t flip : {0x01, 0x80, 0xFF}) {
            tvxOS damaged = record;
            damaged.bytes[at] ^= flip;
            EXPECT_NE(ParamsChecksum(damaged.data() + 8, 256), sum)
                << "byte " << at << " xor " << int(flip);
        }
    }
    // Two bytes swapped, and a shorter range, also differ.
    tvxOS swapped = record;
    std::swap(swapped.bytes[40], swapped.bytes[72]);
    EXPECT_NE(ParamsChecksum(swapped.data() + 8, 256), sum);
    EXPECT_NE(ParamsChecksum(record.data() + 8, 184), sum);
}
