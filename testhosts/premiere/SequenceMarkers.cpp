/*
 * Reads the marker list from its command-line form and answers the exporter's Marker Suite from
 * the host's options. A MarkerRef is a position in Options().markers: 0 is the first marker and -1
 * means none. Only the timeline the host exports has markers; for any other timeline every
 * function refuses or answers -1. Times stay as written until a property is read, when frame
 * counts become ticks by the host's frame duration.
 */
#include "testhosts/premiere/SequenceMarkers.h"

#include "testhosts/common/SuiteRegistry.h"
#include "testhosts/premiere/ExportHost.h"
#include "testhosts/premiere/PproHost.h"

#include <charconv>

namespace tvx::pprohost {

using namespace ppro;

namespace {

// "12" gives 12 frames and "-5t" gives -5 ticks; "t", "" and "3x" fail, because either nothing is
// left or not all of the text is a number.
bool ParseSequenceTime(std::string_view text, SequenceTime& time) {
    time.inTicks = !text.empty() && text.back() == 't';
    if (time.inTicks) {
        text.remove_suffix(1);
    }
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, time.value);
    return !text.empty() && ec == std::errc() && p == end;
}

PproHost& MarkerHost() {
    // Every marker call reaches the host through here, so each needs a current PproHost.
    return testhost::RequireHost(PproHost::Current(),
                                 "tvx-ppro-host: the Marker Suite was called with no host running");
}

const SequenceMarker* FindMarker(MarkerRef marker) {
    const auto& markers = MarkerHost().Options().markers;
    // A negative or past-the-end reference gives null, which the callers turn into -1 or a
    // refusal.
    if (marker < 0 || marker >= MarkerRef(markers.size())) {
        return nullptr;
    }
    return &markers[size_t(marker)];
}

// The host's only timeline is the one it exports.
constexpr uint32 kSequenceTimeline = kTimelineID;
constexpr PrResult kMarkerRefused = -1006; // ours: unknown timeline, marker or property

PrResult GetMarkers(uint32 timeline, uint32* outMarkers) {
    if (outMarkers == nullptr) {
        return kMarkerRefused;
    }
    *outMarkers = timeline == kSequenceTimeline ? kMarkersObject : 0;
    return timeline == kSequenceTimeline ? kResultNone : kMarkerRefused;
}

MarkerRef GetFirstMarker(uint32 timeline) {
    return timeline == kSequenceTimeline && FindMarker(0) != nullptr ? 0 : -1;
}

MarkerRef GetNextMarker(uint32 timeline, MarkerRef marker) {
    // The given marker must itself exist, so an invalid reference ends the walk instead of jumping
    // ahead.
    return timeline == kSequenceTimeline && FindMarker(marker) != nullptr &&
                   FindMarker(marker + 1) != nullptr
               ? marker + 1
               : -1;
}

PrResult GetMarkerProperty(uint32 timeline, MarkerRef marker, int32 property, void* outValue) {
    const SequenceMarker* m = FindMarker(marker);
    if (timeline != kSequenceTimeline || m == nullptr || outValue == nullptr) {
        return kMarkerRefused;
    }
    const PrTime frame = MarkerHost().FrameDuration();
    switch (property) {
    case kMarkerPropertyName:
        *static_cast<const char**>(outValue) = m->name.c_str();
        return kResultNone;
    case kMarkerPropertyType:
        *static_cast<int32*>(outValue) = 0; // a comment marker
        return kResultNone;
    case kMarkerPropertyStartTime:
        *static_cast<PrTime*>(outValue) = m->start.Ticks(frame);
        return kResultNone;
    case kMarkerPropertyDuration:
        *static_cast<PrTime*>(outValue) = m->duration.Ticks(frame);
        return kResultNone;
    default:
        return kMarkerRefused;
    }
}

} // namespace

bool ParseSequenceMarkers(const std::string& text, std::vector<SequenceMarker>& markers,
                          std::string& error) {
    std::string_view rest = text;
    while (!rest.empty()) {
        // For "intro@10+5t,end@100+0", the first item is intro at 10 frames lasting 5 ticks, and
        // the second is end at 100 frames lasting 0.
        const auto comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        // No comma means this is the last item; a trailing comma leaves an empty rest, which ends
        // the loop.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);

        SequenceMarker marker;
        const auto at = item.rfind('@');
        // The duration begins at the first "+" after the last "@", so a negative duration as in
        // "a@1+-2" reads; an empty item between two commas has no "@" and fails.
        const auto plus = at == std::string_view::npos ? at : item.find('+', at);
        if (plus == std::string_view::npos ||
            !ParseSequenceTime(item.substr(at + 1, plus - at - 1), marker.start) ||
            !ParseSequenceTime(item.substr(plus + 1), marker.duration)) {
            error = "a marker is NAME@START+DURATION, not \"" + std::string(item) + "\"";
            return false;
        }
        marker.name = std::string(item.substr(0, at));
        // Markers are appended to what the vector already holds, and on an error the items read
        // before it stay in it.
        markers.push_back(std::move(marker));
    }
    return true;
}

void InstallMarkerSuite(MarkerSuite& suite) {
    suite.GetMarkers = GetMarkers;
    suite.GetFirstMarker = GetFirstMarker;
    suite.GetNextMarker = GetNextMarker;
    suite.GetMarkerProperty = GetMarkerProperty;
}

} // namespace tvx::pprohost
