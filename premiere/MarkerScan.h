#pragma once
// The marker scan of a marker multi-render, apart from the host: which sequence markers become
// rendered ranges, how the host's marker quirks are repaired, and the report written into the
// encode log. BuildMultiRenderRanges reads the markers from the host and hands them here.

#include "premiere/MultiRenderRange.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tvx {

// One sequence marker as the host answered for it.
struct MarkerReading {
    bool readOk = false; // every property read answered 0 or more and a name came back
    std::string name;    // as the host gives it (with its leading "_"); meaningful when readOk
    int64_t start = -1;  // ticks; -1 when the host did not say
    int64_t duration = -1;
};

// What one scan counted; the summary of the report prints them.
struct MarkerScanCounts {
    uint64_t markers = 0;
    uint64_t withUnderscore = 0;
    uint64_t inWorkArea = 0; // accepted
    uint64_t merged = 0;
    uint64_t doubles = 0;
    uint64_t corrected = 0;
    uint64_t notUnique = 0;
};

struct MarkerScanResult {
    std::vector<MultiRenderRange> ranges;
    MarkerScanCounts counts;
    std::string markerLines; // one "\n"-led line per marker, in the host's order
};

struct MarkerScanSettings {
    int64_t exportStart = 0; // ticks
    int64_t exportEnd = 0;
    int64_t ticksPerFrame = 0; // 0 or less: no one-tick correction
    bool removeDuplicates = false;
};

// The ranges the markers give, in the host's order of the markers.
MarkerScanResult ScanMarkers(const std::vector<MarkerReading>& markers,
                             const MarkerScanSettings& settings);

// The summary block put before the log text: the counters, one padded line each, then "\n".
std::string MarkerScanSummary(const MarkerScanResult& scan, int64_t exportStart, int64_t exportEnd);

// A marker name as a file-name part: the characters no file name may hold removed, and line
// breaks (CR LF, CR, LF) turned into one blank each.
std::string CleanMarkerFileName(const std::string& name);

} // namespace tvx
