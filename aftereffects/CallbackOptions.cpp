/*
 * Prepares the suites and locked options a callback starts from, and turns whatever stops their
 * opening into the callback's answer.
 */
#include "aftereffects/CallbackOptions.h"

CallbackOptions::CallbackOptions(const ae::BasicData* basic)
    : suites_(basic ? basic->basicSuite : nullptr), io_(suites_.Get<ae::IOOutSuite>()),
      memory_(suites_.Get<ae::MemorySuite>()) {
    // Without the memory suite no LockedOptions exists, so HasSuites() stays false.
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
    // A spec holding no options ends the callback with 0.
    if (locked_->Handle() == nullptr) {
        return ae::kErrNone;
    }
    return std::nullopt;
}
