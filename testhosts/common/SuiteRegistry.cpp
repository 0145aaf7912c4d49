/*
 * Looks up suite tables by name and version and records each acquire and release in the host's
 * ledger. ServeKnownSuite is the last step of AcquireSuite. It searches with FindSuite and, on a
 * miss, notes a problem and refuses. Otherwise it writes the table to the out pointer and counts
 * the suite as held. ReleaseSuite leaves the check that a suite is held to the ledger.
 */
#include "testhosts/common/SuiteRegistry.h"

#include <cstring>
#include <string>

namespace tvx::testhost {

// A linear search that matches only when both the version and the exact name bytes agree, so the
// same name at another version is not found.
const void* FindSuite(std::span<const SuiteEntry> served, const char* name, std::int32_t version) {
    if (name == nullptr) {
        return nullptr;
    }
    for (const SuiteEntry& e : served) {
        if (e.version == version && std::strcmp(e.name, name) == 0) {
            return e.table;
        }
    }
    return nullptr;
}

SuiteAnswer ServeKnownSuite(std::span<const SuiteEntry> served, HostLedger& ledger,
                            const char* name, std::int32_t version, const void** suite) {
    const void* table = FindSuite(served, name, version);
    if (table == nullptr) {
        ledger.AddProblem("asked for unknown suite \"" + std::string(name) + "\" version " +
                          std::to_string(version));
        return SuiteAnswer::Refused;
    }
    *suite = table;
    ledger.SuiteAcquired(name, version);
    return SuiteAnswer::Served;
}

SuiteAnswer ReleaseSuite(HostLedger& ledger, const char* name, std::int32_t version) {
    if (name == nullptr || !ledger.SuiteReleased(name, version)) {
        return SuiteAnswer::Refused;
    }
    return SuiteAnswer::Served;
}

} // namespace tvx::testhost
