#include "core/model/tvxOS.h"
#include "core/model/wxCodecInfo.h"
#include "tests/shared/SettingsRecords.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

using tvx::test::CustomSettings;

// Confirmed settings, every slot away from its default, as a host would have stored them.
tvxOS ConfirmedRecord(uint64_t version) {
    tvxOS record;
    tvxOS_FromCodecInfo(record, CustomSettings());
    record.Set(tvxOS::SlotRecordVersion, version);
    return record;
}

tvxOS DefaultRecord() {
    tvxOS record;
    tvxOS_SetDefaults(record);
    return record;
}

struct LoadCase {
    const char* name;
    size_t storedSize;
    uint64_t version;
    size_t checksumLength; // bytes from offset 8 the stored checksum covers
    bool damaged;          // one payload byte changed after the checksum was taken
    bool taken;
    size_t expectedPayload; // bytes from offset 8 taken from the stored data
};

const LoadCase kLoadCases[] = {
    {"size 0", 0, 22, 0, false, false, 0},
    {"size 24", 24, 22, 16, false, false, 0},
    {"size 25", 25, 22, 17, false, true, 17},
    {"size 25 damaged", 25, 22, 17, true, false, 0},
    {"size 96", 96, 22, 88, false, true, 88},
    {"size 96 damaged", 96, 22, 88, true, false, 0},
    {"size 96 checksum over 256", 96, 22, 256, false, false, 0},
    {"264 version 13", 264, 13, 184, false, true, 184},
    {"264 version 13 damaged", 264, 13, 184, true, false, 0},
    {"264 version 13 checksum over 256", 264, 13, 256, false, false, 0},
    {"264 version 22", 264, 22, 256, false, true, 256},
    {"264 version 22 damaged", 264, 22, 256, true, false, 0},
    {"264 version 22 checksum over 184", 264, 22, 184, false, false, 0},
    {"272 handle", 272, 22, 256, false, true, 256},
    {"272 handle damaged", 272, 22, 256, true, false, 0},
    {"1000 bytes", 1000, 22, 256, false, true, 256},
    {"1000 bytes damaged", 1000, 22, 256, true, false, 0},
};

} // namespace

TEST(LoadParamsRecord, FollowsTheLoadRuleForEveryStoredSize) {
    for (const LoadCase& c : kLoadCases) {
        // The checksum is taken over the whole record as written, then the stored data is cut
        // to its size: a record that claims more payload than it carries fails.
        const tvxOS source = ConfirmedRecord(c.version);
        std::vector<uint8_t> full(std::max(c.storedSize, tvxOS::Size), 0xA5);
        std::copy(source.bytes.begin(), source.bytes.end(), full.begin());
        WriteLE64(full.data(), ParamsChecksum(full.data() + 8, c.checksumLength));
        std::vector<uint8_t> stored(full.begin(), full.begin() + c.storedSize);
        if (c.damaged) {
            stored[20] ^= 0x10; // inside every payload longer than 12 bytes
        }

        tvxOS target;
        target.Set(tvxOS::SlotHostKind, 4);
        size_t outSize = 0;
        const bool taken = LoadParamsRecord(stored.data(), stored.size(), target, outSize);
        EXPECT_EQ(taken, c.taken) << c.name;
        EXPECT_EQ(outSize, 264u) << c.name;

        // Expected: the defaults (with the target's host kind), the taken payload over them,
        // then the stamp. Stored sizes of 24 bytes or less are left for the caller to stamp.
        tvxOS expected = DefaultRecord();
        expected.Set(tvxOS::SlotHostKind, 4);
        std::copy_n(stored.begin() + 8, c.expectedPayload, expected.bytes.begin() + 8);
        if (c.storedSize > 24) {
            StampParamsRecord(expected);
        }
        EXPECT_EQ(target, expected) << c.name;

        wxCodecInfo info;
        tvxOS_ToCodecInfo(target, info);
        EXPECT_EQ(info.recordReset, !c.taken) << c.name;
        EXPECT_TRUE(info.recordValid) << c.name;
        if (c.storedSize > 24) {
            EXPECT_EQ(target.Get(tvxOS::SlotRecordVersion), 22u) << c.name;
            EXPECT_EQ(target.Get(tvxOS::SlotChecksum), ParamsChecksum(target.data() + 8, 256))
                << c.name;
        }
    }
}

TEST(LoadParamsRecord, ShortRecordsKeepDefaultsBeyondTheirPayload) {
    // 96 bytes: slots from offset 8 to 88 come from the record, the rest are defaults.
    tvxOS source = ConfirmedRecord(22);
    std::vector<uint8_t> stored(source.bytes.begin(), source.bytes.begin() + 96);
    WriteLE64(stored.data(), ParamsChecksum(stored.data() + 8, 88));
    tvxOS target;
    size_t outSize = 0;
    ASSERT_TRUE(LoadParamsRecord(stored.data(), stored.size(), target, outSize));
    wxCodecInfo info;
    tvxOS_ToCodecInfo(target, info);
    EXPECT_EQ(info.codecKind, CustomSettings().codecKind);
    EXPECT_EQ(info.quality, CustomSettings().quality);
    EXPECT_DOUBLE_EQ(info.bitrateMbps, CustomSettings().bitrateMbps);
    EXPECT_EQ(info.speed, 5u);
    EXPECT_TRUE(info.hapSnappy);

    // Version 13: slots up to offset 184 come from the record, from 192 on the defaults.
    source = ConfirmedRecord(13);
    WriteLE64(source.data(), ParamsChecksum(source.data() + 8, 184));
    ASSERT_TRUE(LoadParamsRecord(source.data(), tvxOS::Size, target, outSize));
    tvxOS_ToCodecInfo(target, info);
    EXPECT_EQ(info.bitDepth, CustomSettings().bitDepth);
    EXPECT_EQ(info.colorRange, 1);
    EXPECT_EQ(info.chroma, 1);
    EXPECT_EQ(info.audioKbps, 0u);
    EXPECT_EQ(info.recordVersion, 22u);
    info.ValidateSettings(false);
    EXPECT_FALSE(info.recordReset);
}

TEST(LoadParamsRecord, HandleTrailerIsIgnored) {
    tvxOS source = ConfirmedRecord(22);
    StampParamsRecord(source);
    std::vector<uint8_t> handle(source.bytes.begin(), source.bytes.end());
    handle.resize(272, 0x77);
    tvxOS fromHandle;
    tvxOS fromRecord;
    size_t outSize = 0;
    ASSERT_TRUE(LoadParamsRecord(handle.data(), handle.size(), fromHandle, outSize));
    ASSERT_TRUE(LoadParamsRecord(source.data(), tvxOS::Size, fromRecord, outSize));
    EXPECT_EQ(fromHandle, fromRecord);
    EXPECT_EQ(fromRecord, source);
}

TEST(LoadParamsRecord, NullStoredDataLoadsDefaults) {
    tvxOS target;
    size_t outSize = 0;
    EXPECT_FALSE(LoadParamsRecord(nullptr, 264, target, outSize));
    EXPECT_EQ(outSize, 264u);
    EXPECT_EQ(target, DefaultRecord());
}
