/*
 * Keeps settings as a fixed-size byte record of little-endian 64-bit slots, with doubles stored as
 * their bit patterns and a checksum over the payload range. StampParamsRecord writes the version,
 * the valid flag and the checksum. LoadParamsRecord starts the target from validated defaults,
 * takes a stored payload only when its checksum matches, and restamps the target either way, so a
 * loaded record always carries the current version and a fresh checksum.
 */
#include "core/model/tvxOS.h"

#include "core/model/wxCodecInfo.h"

#include <algorithm>
#include <bit>
#include <cassert>

namespace {

// Checksum constants. They are this product's own: changing any of them makes every stored
// record load as defaults, so they never change.
constexpr uint64_t kSeed = 0x7456584F53435331ull;
constexpr uint64_t kByteOffset = 0x1Full;
constexpr uint64_t kByteFactor = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kModulusThreshold = 0x40;
constexpr uint64_t kBaseModulus = 4294967291ull; // largest prime below 2^32
constexpr uint64_t kModulusSlope = 16777619ull;
constexpr uint64_t kModulusIntercept = 2166136261ull;
constexpr uint64_t kMultiplierRight = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kMultiplierLeft = 0x165667B19E3779F9ull;
constexpr uint64_t kShiftRightSlope = 7;
constexpr uint64_t kShiftRightIntercept = 3;
constexpr uint64_t kShiftRightCount = 29;
constexpr uint64_t kShiftLeftCount = 13;

} // namespace

// Builds the value from the last byte down, so byte 0 is least significant: bytes 01 02 00 00 00
// 00 00 00 read as 0x0201 on any machine.
uint64_t ReadLE64(const uint8_t* at) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | at[i];
    }
    return value;
}

void WriteLE64(uint8_t* at, uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint64_t tvxOS::Get(Slot slot) const {
    assert(slot + 8 <= Size);
    return ReadLE64(bytes.data() + slot);
}

void tvxOS::Set(Slot slot, uint64_t value) {
    assert(slot + 8 <= Size);
    WriteLE64(bytes.data() + slot, value);
}

double tvxOS::GetDouble(Slot slot) const {
    return std::bit_cast<double>(Get(slot));
}

void tvxOS::SetDouble(Slot slot, double value) {
    Set(slot, std::bit_cast<uint64_t>(value));
}

// Each byte is offset, multiplied and mixed with the running sum, reduced by a modulus that grows
// for byte values from 0x40 up, then added back twice with position-dependent shifts, so equal
// bytes at different positions count differently. Null or zero length gives the seed.
uint64_t ParamsChecksum(const uint8_t* start, size_t length) {
    uint64_t sum = kSeed;
    if (start == nullptr) {
        return sum;
    }
    for (size_t i = 0; i < length; ++i) {
        const uint64_t byte = start[i];
        const uint64_t mixed = ((byte + kByteOffset) * kByteFactor) ^ sum;
        const uint64_t modulus =
            byte < kModulusThreshold
                ? kBaseModulus
                : std::max(kBaseModulus, byte * kModulusSlope + kModulusIntercept);
        const uint64_t rest = mixed % modulus;
        sum += (rest * kMultiplierRight) >>
               ((kShiftRightSlope * i + kShiftRightIntercept) % kShiftRightCount);
        sum += (rest * kMultiplierLeft) << (i % kShiftLeftCount);
    }
    return sum;
}

void StampParamsRecord(tvxOS& record) {
    record.Set(tvxOS::SlotRecordVersion, tvxOS::Version);
    record.Set(tvxOS::SlotRecordValid, 1);
    record.Set(tvxOS::SlotChecksum,
               ParamsChecksum(record.data() + tvxOS::PayloadOffset, tvxOS::PayloadSize));
}

// Defaults are whatever ValidateSettings(true) leaves after the record is read into a wxCodecInfo;
// the result is written back over the record.
void tvxOS_SetDefaults(tvxOS& record) {
    wxCodecInfo info;
    tvxOS_ToCodecInfo(record, info);
    info.ValidateSettings(true);
    tvxOS_FromCodecInfo(record, info);
}

bool LoadParamsRecord(const uint8_t* stored, size_t storedSize, tvxOS& target, size_t& outSize) {
    tvxOS_SetDefaults(target);
    outSize = tvxOS::Size;
    // Records of 24 bytes or fewer are refused, and the target keeps its defaults.
    if (stored == nullptr || storedSize <= 24) {
        return false;
    }

    // A shorter stored record contributes only what it holds, and versions before
    // FirstFullPayloadVersion contribute at most OldPayloadSize bytes; the rest of the target
    // keeps its defaults.
    size_t payload = std::min(storedSize - tvxOS::PayloadOffset, tvxOS::PayloadSize);
    if (ReadLE64(stored + tvxOS::SlotRecordVersion) < tvxOS::FirstFullPayloadVersion) {
        payload = std::min(payload, tvxOS::OldPayloadSize);
    }

    bool taken = false;
    const uint8_t* storedPayload = stored + tvxOS::PayloadOffset;
    // The checksum covers exactly the bytes that would be copied, so a short record is checked
    // against its own length. On a mismatch the defaults stay and the reset slot is set to 1.
    if (ParamsChecksum(storedPayload, payload) == ReadLE64(stored + tvxOS::SlotChecksum)) {
        std::copy(storedPayload, storedPayload + payload,
                  target.bytes.begin() + tvxOS::PayloadOffset);
        taken = true;
    } else {
        target.Set(tvxOS::SlotRecordReset, 1);
    }
    // Restamping makes the checksum cover the target's full payload, including any defaults that
    // fill out a short record.
    StampParamsRecord(target);
    return taken;
}
