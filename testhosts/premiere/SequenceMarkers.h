#pragma once
// The markers on the test host's sequence, as the user lists them on the command line, and the
// Marker Suite that serves them to the exporter.

#include "hostapi/premiere/ExporterSuites.h"

#include <string>
#include <vector>

namespace tvx::pprohost {

// A time written in frames of the sequence, or in ticks ("t" suffix).
struct SequenceTime {
    ppro::int64 value = 0;
    bool inTicks = false;

    // Ticks for a sequence whose frames last `frameDuration` ticks.
    ppro::PrTime Ticks(ppro::PrTime frameDuration) const {
        return inTicks ? value : value * frameDuration;
    }
};

struct SequenceMarker {
    std::string name; // as the host gives it: narrow text, UTF-8
    SequenceTime start;
    SequenceTime duration;
};

// "NAME@START+DURATION,..." with each time "N" (frames) or "Nt" (ticks); N may be negative.
// The name runs to the last "@" of its item, so it may hold "@" and "+", but never ",". False
// with a reason in `error` when an item does not read.
bool ParseSequenceMarkers(const std::string& text, std::vector<SequenceMarker>& markers,
                          std::string& error);

// Puts the marker functions into the host's Marker Suite table.
void InstallMarkerSuite(ppro::MarkerSuite& suite);

// The markers object the Marker Suite hands out for the test host's timeline (ours).
constexpr ppro::uint32 kMarkersObject = 1;

} // namespace tvx::pprohost
