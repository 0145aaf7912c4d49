#pragma once
// One marked range of a marker multi-render: rendered from start to end into its own file.

#include <cstdint>
#include <string>

struct MultiRenderRange {
    int64_t start = 0;          // first tick
    int64_t end = 0;            // start + duration
    std::string outputName;     // marker name without its "_", plus "_N" when repeated
    std::string fullName;       // marker name as the host gives it
    uint64_t repeatCounter = 0; // how many later ranges took this range's output name
};
