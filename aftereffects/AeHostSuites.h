#pragma once
// The suites one callback holds: each acquired through the host's basic suite when the callback
// first needs it, all released in reverse order when the callback returns. A suite the host
// refuses comes back null; the callback then answers kErrMissingSuite.

#include "hostapi/aftereffects/AeSuites.h"

#include <vector>

class AeHostSuites {
public:
    explicit AeHostSuites(const ae::BasicSuite* basicSuite) : basic_(basicSuite) {}
    ~AeHostSuites();
    AeHostSuites(const AeHostSuites&) = delete;
    AeHostSuites& operator=(const AeHostSuites&) = delete;

    template <class Suite> const Suite* Get() {
        return static_cast<const Suite*>(Acquire(Suite::kName, Suite::kVersion));
    }

private:
    struct Held {
        const char* name;
        ae::int32 version;
        const void* table;
    };
    const void* Acquire(const char* name, ae::int32 version);

    const ae::BasicSuite* basic_;
    std::vector<Held> held_;
};
