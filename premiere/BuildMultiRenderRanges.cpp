/*
 * Reads every marker of the export's timeline through the host's marker suite, passes the readings
 * to the marker scan with the export's bounds and frame duration, and stores the ranges it finds
 * on the instance. ReadMarkers gathers one reading per marker from ReadMarker, which marks a
 * reading unreadable when any of its four property queries fails or no name comes back. The scan's
 * summary and per-marker lines are placed around the session's existing log text.
 */
#include "premiere/BuildMultiRenderRanges.h"

#include "core/host/ExportSession.h"
#include "premiere/ExporterInstance.h"
#include "premiere/MarkerScan.h"

#include <cstring>

using namespace ppro;

namespace {

tvx::MarkerReading ReadMarker(const MarkerSuite& suite, uint32 timeline, MarkerRef marker) {
    tvx::MarkerReading reading;
    // Start and duration begin at -1, so a failed query leaves -1; both are copied even when the
    // reading is not usable.
    PrTime start = -1;
    PrTime duration = -1;
    int64 type = 0; // only whether the host answers counts
    const char* name = nullptr;
    const PrResult startAnswer =
        suite.GetMarkerProperty(timeline, marker, kMarkerPropertyStartTime, &start);
    const PrResult durationAnswer =
        suite.GetMarkerProperty(timeline, marker, kMarkerPropertyDuration, &duration);
    const PrResult typeAnswer =
        suite.GetMarkerProperty(timeline, marker, kMarkerPropertyType, &type);
    const PrResult nameAnswer =
        suite.GetMarkerProperty(timeline, marker, kMarkerPropertyName, &name);
    reading.start = start;
    reading.duration = duration;
    reading.readOk = startAnswer >= 0 && durationAnswer >= 0 && typeAnswer >= 0 &&
                     nameAnswer >= 0 && name != nullptr;
    if (reading.readOk) {
        reading.name = name;
    }
    return reading;
}

std::vector<tvx::MarkerReading> ReadMarkers(const MarkerSuite& suite, uint32 timeline) {
    std::vector<tvx::MarkerReading> markers;
    uint32 markersObject = 0;
    if (suite.GetMarkers == nullptr || suite.GetFirstMarker == nullptr ||
        suite.GetNextMarker == nullptr || suite.GetMarkerProperty == nullptr) {
        return markers;
    }
    // The call's answer is not checked: only a markers object of 0 ends the read with no markers.
    suite.GetMarkers(timeline, &markersObject);
    if (markersObject == 0) {
        return markers;
    }
    // The host's walk ends at marker -1.
    for (MarkerRef marker = suite.GetFirstMarker(timeline); marker != -1;
         marker = suite.GetNextMarker(timeline, marker)) {
        markers.push_back(ReadMarker(suite, timeline, marker));
    }
    return markers;
}

} // namespace

void BuildMultiRenderRanges(const ExportRec& exportRecord, ExporterInstance& instance,
                            bool removeDuplicates) {
    // Cleared and given a fresh empty list first, so with no marker suite or no markers the
    // instance ends with an empty list and hasRanges false.
    instance.hasRanges = false;
    instance.ranges = std::make_unique<std::vector<MultiRenderRange>>();

    std::vector<tvx::MarkerReading> markers;
    if (instance.suites.marker != nullptr) {
        markers = ReadMarkers(*instance.suites.marker, exportRecord.timelineID);
    }
    tvx::MarkerScanSettings settings;
    settings.exportStart = exportRecord.startTime;
    settings.exportEnd = exportRecord.endTime;
    settings.ticksPerFrame = instance.ticksPerFrame;
    settings.removeDuplicates = removeDuplicates;
    tvx::MarkerScanResult scan = tvx::ScanMarkers(markers, settings);

    if (instance.session != nullptr) {
        std::string& log = instance.session->logText;
        // The order is the summary, then the log text so far, then one line per marker.
        log = tvx::MarkerScanSummary(scan, settings.exportStart, settings.exportEnd) + log +
              scan.markerLines;
    }
    *instance.ranges = std::move(scan.ranges);
    instance.hasRanges = !instance.ranges->empty();
}
