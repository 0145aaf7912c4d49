#pragma once
// What the exporter tests share: a test host aimed at the built plug-in, and settings records
// built in the test.

#include "core/model/tvxOS.h"
#include "testhosts/premiere/PproHost.h"
#include "tests/shared/SettingsRecords.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace tvx::test {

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

} // namespace tvx::test
