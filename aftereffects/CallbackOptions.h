#pragma once
// What most output-module callbacks begin with: the IO and memory suites, and the output spec's
// options opened and locked. Each callback then answers from one place whatever stops it.

#include "aftereffects/AeHostSuites.h"
#include "aftereffects/LockedOptions.h"

#include <optional>

class CallbackOptions {
public:
    // Acquires the IO suite, then the memory suite, through the callback's basic suite.
    explicit CallbackOptions(const ae::BasicData* basic);

    bool HasSuites() const { return locked_.has_value() && io_ != nullptr; }
    // Empty when the options are open and the callback goes on. Otherwise what stopped it:
    // kErrMissingSuite, the failing host call's error, or 0 when the spec holds no options.
    std::optional<ae::Err> Open(ae::OutSpec spec);

    // Further suites the callback needs; all are released when it returns.
    AeHostSuites& Suites() { return suites_; }
    // Only once HasSuites(); the options are open once Open has let the callback go on.
    const ae::IOOutSuite& Io() const { return *io_; }
    const ae::MemorySuite& Memory() const { return *memory_; }
    // The memory suite, null when it could not be acquired.
    const ae::MemorySuite* MemoryIfAcquired() const { return memory_; }
    LockedOptions& Options() { return *locked_; }

private:
    AeHostSuites suites_;
    const ae::IOOutSuite* io_;
    const ae::MemorySuite* memory_;
    std::optional<LockedOptions> locked_;
};
