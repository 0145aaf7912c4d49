#pragma once
// What the exporter tests share: a test host aimed at the built plug-in, and settings records
// built in the test.

#include "core/model/tvxOS.h"
#include "testhosts/premiere/PproHost.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tvx::exportertest {

inline pprohost::HostOptions PluginOptions() {
    pprohost::HostOptions o;
    o.pluginPath = std::string(TVX_BIN_DIR) + "/TessavoxPPME.so";
    return o;
}

inline std::uint32_t ReadU32(const void* base, std::size_t offset) {
    std::uint32_t v = 0;
    std::memcpy(&v, static_cast<const std::uint8_t*>(base) + offset, sizeof v);
    return v;
}

// A confirmed record of settings that differ from the defaults, as a user's preset holds it.
inline tvxOS CustomRecord(std::uint64_t hostKind = 2) {
    tvxOS r;
    tvxOS_SetDefaults(r);
    r.Set(tvxOS::SlotRecordReset, 0);
    r.Set(tvxOS::SlotContainer, 3);
    r.Set(tvxOS::SlotCodecKind, 7);
    r.Set(tvxOS::SlotQuality, 55);
    r.SetDouble(tvxOS::SlotBitrateMbps, 12.5);
    r.Set(tvxOS::SlotSpeed, 2);
    r.Set(tvxOS::SlotHapChunks, 4);
    r.Set(tvxOS::SlotHostKind, hostKind);
    r.Set(tvxOS::SlotBitDepth, 2);
    r.Set(tvxOS::SlotColorRange, 2);
    StampParamsRecord(r);
    return r;
}

inline std::vector<std::uint8_t> Bytes(const tvxOS& r, std::size_t count = tvxOS::Size) {
    return {r.data(), r.data() + count};
}

// True when bytes 8..263 checksum to bytes 0..7, version 22 and valid 1.
inline bool IsStamped(const tvxOS& r) {
    return r.Get(tvxOS::SlotRecordVersion) == 22 && r.Get(tvxOS::SlotRecordValid) == 1 &&
           ParamsChecksum(r.data() + 8, 256) == r.Get(tvxOS::SlotChecksum);
}

inline tvxOS RecordFrom(const std::vector<std::uint8_t>& bytes) {
    tvxOS r;
    std::memcpy(r.data(), bytes.data(), std::min(bytes.size(), tvxOS::Size));
    return r;
}

} // namespace tvx::exportertest
