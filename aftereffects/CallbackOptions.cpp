#include "aftereffects/CallbackOptions.h"

CallbackOptions::CallbackOptions(AeHostSuites& suites)
    : io_(suites.Get<ae::IOOutSuite>()), memory_(suites.Get<ae::MemorySuite>()) {
    if (memory_ != nullptr) {
        locked_.emplace(*memory_);
    }
}

std::optional<ae::Err> CallbackOptions::Open(ae::OutSpec spec) {
    if (!HasSuites()) {
        return ae::kErrMissingSuite;
    }
    if (const ae::Err err = locked_->Open(*io_, spec)) {
        return err;
    }
    if (locked_->Handle() == nullptr) {
        return ae::kErrNone;
    }
    return std::nullopt;
}
