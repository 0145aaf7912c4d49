#pragma once

// Settings records built in the test: a user's own settings, every persisted field away from its
// default, as settings and as the record a host stores for them, and the record's bytes.

#include "core/model/CodecTables.h"
#include "core/model/tvxOS.h"
#include "core/model/wxCodecInfo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tvx::test {

// Settings a user confirmed: every persisted field away from its default and within its valid
// values (a ProRes HQ .mp4 for Media Encoder).
inline wxCodecInfo CustomSettings() {
    wxCodecInfo info;
    info.recordReset = false;
    info.container = 3;
    info.codecKind = 7;
    info.streaming = true;
    info.reservedSwitch = 1;
    info.h264Profile = 2;
    info.quality = 55;
    info.rateMode = 3;
    info.bitrateMbps = 12.5;
    info.speed = 2;
    info.alphaDepth8 = true;
    info.hapSnappy = false;
    info.hapChunks = 4;
    info.hostKind = kHostMediaEncoder;
    info.fileSizeGB = 3.5;
    info.tune = 4;
    info.gop = 250;
    info.audioCodec = 3;
    info.vrMode = 7;
    info.hapDxtEncoder = 3;
    info.bitDepth = 2;
    info.colorRange = 2;
    info.chroma = 4;
    info.gifDownscaleStep = 3;
    info.gifColorsStep = 11;
    info.hevcTagHvc1 = false;
    info.audioKbps = 448;
    info.workflowRenderMarkers = true;
    info.workflowRemoveDuplicateMarkers = true;
    return info;
}

// Those settings as the stamped record a host keeps for them (a preset, a project's output
// module), of the host kind and in the container given.
inline tvxOS CustomRecord(std::uint64_t hostKind = kHostPremierePro, std::uint64_t container = 3) {
    tvxOS r;
    tvxOS_FromCodecInfo(r, CustomSettings());
    r.Set(tvxOS::SlotHostKind, hostKind);
    r.Set(tvxOS::SlotContainer, container);
    StampParamsRecord(r);
    return r;
}

// True when bytes 8..263 checksum to bytes 0..7, version 22 and valid 1.
inline bool IsStamped(const tvxOS& r) {
    return r.Get(tvxOS::SlotRecordVersion) == 22 && r.Get(tvxOS::SlotRecordValid) == 1 &&
           ParamsChecksum(r.data() + 8, 256) == r.Get(tvxOS::SlotChecksum);
}

// The record's first `count` bytes, as a host stores them.
inline std::vector<std::uint8_t> Bytes(const tvxOS& r, std::size_t count = tvxOS::Size) {
    return {r.data(), r.data() + count};
}

// The record that stored bytes begin with; what they do not reach stays zero.
inline tvxOS RecordFrom(const std::vector<std::uint8_t>& bytes) {
    tvxOS r;
    std::memcpy(r.data(), bytes.data(), std::min(bytes.size(), tvxOS::Size));
    return r;
}

} // namespace tvx::test
