#pragma once
// The suite tables tvx-ppro-host serves, looked up by name and version.

#include "hostapi/premiere/ExporterTypes.h"
#include "testhosts/common/SuiteRegistry.h"

#include <span>

namespace tvx::pprohost {

// Every suite this host serves, by name and version.
std::span<const testhost::SuiteEntry> ServedSuites();

// The table of the suite, or null when this host has no such suite.
const void* FindSuiteTable(const char* name, ppro::int32 version);

ppro::BasicSuite* HostBasicSuite();

} // namespace tvx::pprohost
