#pragma once
// The suites a test host serves, as the plug-in acquires them through the basic suite: by name
// and version. Both hosts hand them out the same way and account for them in their ledger.

#include "testhosts/common/HostLedger.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace tvx::testhost {

struct SuiteEntry {
    const char* name;
    std::int32_t version;
    const void* table;
};

// The entry of a suite table whose type carries its name and version.
template <class Suite> constexpr SuiteEntry Entry(const Suite& table) {
    return {Suite::kName, Suite::kVersion, &table};
}

// The table of the suite of that name and version among `served`, or null.
const void* FindSuite(std::span<const SuiteEntry> served, const char* name, std::int32_t version);

// What the host answers an acquire or release; each host turns it into its own result code.
enum class SuiteAnswer { Served, Refused };

// An acquire as the host answers it: a null name or out pointer, a suite the run refuses (asked
// of `refuses(name, version)`) or one the host does not serve is refused, the last noted as a
// problem; a served one is counted as held. `*suite` is null unless served.
template <class Refuses>
SuiteAnswer AcquireSuite(std::span<const SuiteEntry> served, HostLedger& ledger, const char* name,
                         std::int32_t version, const void** suite, Refuses&& refuses);

// A release: refused for a null name or a suite not held (which the ledger notes).
SuiteAnswer ReleaseSuite(HostLedger& ledger, const char* name, std::int32_t version);

// The host now running, for the suite functions, which the plug-in calls as plain functions: a
// call with none running is a fault of the test, and stops it loudly with `complaint`.
template <class Host> Host& RequireHost(Host* host, const char* complaint) {
    if (host == nullptr) {
        std::fprintf(stderr, "%s\n", complaint);
        std::abort();
    }
    return *host;
}

// ---- implementation -----------------------------------------------------------------------

// What AcquireSuite does once the host's own refusals are passed: serve the suite or note it as
// unknown.
SuiteAnswer ServeKnownSuite(std::span<const SuiteEntry> served, HostLedger& ledger,
                            const char* name, std::int32_t version, const void** suite);

template <class Refuses>
SuiteAnswer AcquireSuite(std::span<const SuiteEntry> served, HostLedger& ledger, const char* name,
                         std::int32_t version, const void** suite, Refuses&& refuses) {
    if (suite == nullptr || name == nullptr) {
        return SuiteAnswer::Refused;
    }
    *suite = nullptr;
    if (refuses(name, version)) {
        return SuiteAnswer::Refused;
    }
    return ServeKnownSuite(served, ledger, name, version, suite);
}

} // namespace tvx::testhost
