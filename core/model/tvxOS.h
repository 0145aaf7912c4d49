#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The one persisted form of a set of encoding settings: a 64-bit checksum and 32 slots of
// 8 bytes, little-endian. Hosts store exactly these bytes, so they are read and written slot by
// slot with explicit byte order, never by overlaying a struct.
struct tvxOS {
    static constexpr size_t Size = 264;
    static constexpr size_t PayloadOffset = 8;
    static constexpr size_t PayloadSize = 256;
    // Records before version 14 carried the slots from offset 8 up to and including offset 184.
    static constexpr size_t OldPayloadSize = 184;
    static constexpr uint64_t FirstFullPayloadVersion = 14;
    static constexpr uint64_t Version = 22;

    // Byte offsets of the slots.
    enum Slot : size_t {
        SlotChecksum = 0,
        SlotRecordVersion = 8,
        SlotRecordValid = 16,
        SlotRecordReset = 24,
        SlotContainer = 32,
        SlotCodecKind = 40,
        SlotStreaming = 48,
        SlotReservedSwitch = 56,
        SlotH264Profile = 64,
        SlotQuality = 72,
        SlotRateMode = 80,
        SlotBitrateMbps = 88,
        SlotSpeed = 96,
        SlotAlphaDepth8 = 104,
        SlotHapSnappy = 112,
        SlotHapChunks = 120,
        SlotHostKind = 128,
        SlotFileSizeGB = 136,
        SlotTune = 144,
        SlotGop = 152,
        SlotAudioCodec = 160,
        SlotVrMode = 168,
        SlotHapDxtEncoder = 176,
        SlotBitDepth = 184,
        SlotColorRange = 192,
        SlotChroma = 200,
        SlotGifDownscaleStep = 208,
        SlotGifColorsStep = 216,
        SlotHevcTagHvc1 = 224,
        SlotAudioKbps = 232,
        SlotWorkflowRenderMarkers = 240,
        SlotReserved = 248,
        SlotWorkflowRemoveDuplicateMarkers = 256,
    };

    std::array<uint8_t, Size> bytes{};

    uint64_t Get(Slot slot) const;
    void Set(Slot slot, uint64_t value);
    double GetDouble(Slot slot) const;
    void SetDouble(Slot slot, double value);

    uint8_t* data() { return bytes.data(); }
    const uint8_t* data() const { return bytes.data(); }

    bool operator==(const tvxOS&) const = default;
};

// Reads and writes a little-endian 64-bit value at any position of a byte range.
uint64_t ReadLE64(const uint8_t* at);
void WriteLE64(uint8_t* at, uint64_t value);

// 64-bit checksum of a byte range; records checksum bytes 8 to 263 (or an old record's shorter
// payload). It only detects damage: records stored by another build fail it and load as defaults.
uint64_t ParamsChecksum(const uint8_t* start, size_t length);

// Makes a record acceptable to every loader: version 22, valid 1, checksum over bytes 8..263.
// Every record is stamped after tvxOS_FromCodecInfo and before a host stores it.
void StampParamsRecord(tvxOS& record);

// Overwrites every settings slot with its default (version 22, valid 1, reset 1); the host kind
// and the reserved slot keep what they held, the checksum is left as it was.
void tvxOS_SetDefaults(tvxOS& record);

// Loads stored bytes of any size or version into `target` (always stamped, `outSize` always 264).
// Returns whether the stored payload was taken; when not, `target` holds the defaults with the
// reset flag set. Stored data of 24 bytes or less leaves `target` unstamped for the caller.
bool LoadParamsRecord(const uint8_t* stored, size_t storedSize, tvxOS& target, size_t& outSize);
