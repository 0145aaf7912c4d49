/*
 * Acquires each host suite once per name and version through the basic suite, caches its table,
 * and releases every held suite in reverse order on destruction.
 */
#include "aftereffects/AeHostSuites.h"

#include <cstring>

AeHostSuites::~AeHostSuites() {
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
        basic_->ReleaseSuite(it->name, it->version);
    }
}

const void* AeHostSuites::Acquire(const char* name, ae::int32 version) {
    for (const Held& h : held_) {
        if (h.version == version && std::strcmp(h.name, name) == 0) {
            return h.table;
        }
    }
    if (basic_ == nullptr || basic_->AcquireSuite == nullptr) {
        return nullptr;
    }
    const void* table = nullptr;
    if (basic_->AcquireSuite(name, version, &table) != ae::kErrNone || table == nullptr) {
        return nullptr;
    }
    // Only successful acquisitions are recorded, so held_ stays empty while basic_ is null.
    held_.push_back({name, version, table});
    return table;
}
