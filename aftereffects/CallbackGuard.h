#pragma once
// No exception may escape into After Effects: a callback that throws is reported on standard
// error and answers what the host expects from that callback on failure.

#include "hostapi/aftereffects/AeTypes.h"

#include <cstdio>
#include <exception>

template <class F> ae::Err GuardCallback(const char* name, ae::Err onFailure, F&& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Tessavox: %s failed: %s\n", name, e.what());
    } catch (...) {
        std::fprintf(stderr, "Tessavox: %s failed\n", name);
    }
    return onFailure;
}
