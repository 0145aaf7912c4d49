#include "premiere/MarkerScan.h"

#include "core/util/RemoveForbiddenFileNameChars.h"

#include <algorithm>
#include <wx/string.h>

namespace tvx {

namespace {

enum class MarkerFate { Rejected, Merged, Double, Duplicated, Kept };

// The host's markers mark whole frames but often end one tick short of the last frame's end; a
// duration one tick short of a whole number of frames is taken as that whole number.
bool IsOneTickShort(int64_t duration, int64_t ticksPerFrame) {
    if (ticksPerFrame <= 0) {
        return false;
    }
    return (duration + 1) % ticksPerFrame == 0 && duration % ticksPerFrame != 0;
}

bool NameTaken(const std::vector<MultiRenderRange>& ranges, const std::string& name) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const MultiRenderRange& r) { return r.outputName == name; });
}

// The output name of a new range: the cleaned name, numbered when an earlier range already has
// it. Numbering goes on past names that other ranges already took ("_A_1" before two "_A"), so
// no two ranges of one export ever write the same file.
std::string TakeOutputName(std::vector<MultiRenderRange>& ranges, const std::string& base,
                           uint64_t& emptyNameCounter) {
    uint64_t* counter = &emptyNameCounter;
    if (!base.empty()) {
        auto owner = std::find_if(ranges.begin(), ranges.end(),
                                  [&](const MultiRenderRange& r) { return r.outputName == base; });
        if (owner == ranges.end()) {
            return base;
        }
        counter = &owner->repeatCounter;
    }
    // A name that cleans to nothing is always numbered: without a name of its own its file
    // would be the export's unsuffixed output path.
    std::string candidate;
    do {
        ++*counter;
        candidate = base + "_" + std::to_string(*counter);
    } while (NameTaken(ranges, candidate));
    return candidate;
}

std::string MarkerLine(MarkerFate fate, bool corrected, const MarkerReading& marker,
                       int64_t duration) {
    std::string line = "\n";
    if (corrected) {
        line += "[Corrected9]";
    }
    if (fate == MarkerFate::Merged || fate == MarkerFate::Double) {
        line += "[Merged with Previous]";
    } else if (fate == MarkerFate::Duplicated) {
        line += "[Duplicated]";
    } else if (fate != MarkerFate::Kept) {
        line += "[Rejected]";
    }
    line += marker.readOk ? marker.name : std::string();
    line += " : " + std::to_string(marker.start) + " , " + std::to_string(duration);
    return line;
}

} // namespace

std::string CleanMarkerFileName(const std::string& name) {
    wxString text = RemoveForbiddenFileNameChars(wxString::FromUTF8(name));
    text.Replace("\r\n", " ");
    text.Replace("\r", " ");
    text.Replace("\n", " ");
    return std::string(text.utf8_str());
}

MarkerScanResult ScanMarkers(const std::vector<MarkerReading>& markers,
                             const MarkerScanSettings& settings) {
    MarkerScanResult scan;
    auto& ranges = scan.ranges;
    auto& counts = scan.counts;
    uint64_t emptyNameCounter = 0;

    for (const MarkerReading& marker : markers) {
        ++counts.markers;
        const std::string name = marker.readOk ? marker.name : std::string();
        const bool underscore = !name.empty() && name.front() == '_';
        if (underscore) {
            ++counts.withUnderscore;
        }
        const int64_t start = marker.start;
        int64_t duration = marker.duration;
        bool corrected = false;
        MarkerFate fate = MarkerFate::Rejected;

        const bool accepted = underscore && duration > 0 && start >= settings.exportStart - 1 &&
                              start < settings.exportEnd + 1;
        if (accepted) {
            ++counts.inWorkArea;
            const bool oneTickShort = IsOneTickShort(duration, settings.ticksPerFrame);
            MultiRenderRange* last = ranges.empty() ? nullptr : &ranges.back();
            const bool sameAsLast = last != nullptr && last->fullName == name;
            if (sameAsLast && start == last->start + 1 && start % 10 == 0) {
                // The host sometimes doubles a marker one tick later: the later one is the real.
                last->start = start;
                last->end = start + duration;
                ++counts.merged;
                fate = MarkerFate::Merged;
            } else if (sameAsLast && start == last->start &&
                       (start + duration == last->end ||
                        (oneTickShort && start + duration + 1 == last->end))) {
                // The same marker again; the kept one may already end one tick later, corrected.
                ++counts.doubles;
                fate = MarkerFate::Double;
            } else if (settings.removeDuplicates &&
                       std::any_of(ranges.begin(), ranges.end(),
                                   [&](const MultiRenderRange& r) { return r.fullName == name; })) {
                ++counts.notUnique;
                fate = MarkerFate::Duplicated;
            } else {
                // Cleaned before numbering, so names that clean alike still get distinct files.
                const std::string base = CleanMarkerFileName(name.substr(1));
                std::string outputName = TakeOutputName(ranges, base, emptyNameCounter);
                if (oneTickShort) {
                    duration += 1;
                    corrected = true;
                    ++counts.corrected;
                }
                ranges.push_back({start, start + duration, std::move(outputName), name, 0});
                fate = MarkerFate::Kept;
            }
        }
        scan.markerLines += MarkerLine(fate, corrected, marker, duration);
    }
    return scan;
}

std::string MarkerScanSummary(const MarkerScanResult& scan, int64_t exportStart,
                              int64_t exportEnd) {
    const MarkerScanCounts& c = scan.counts;
    // Wrap-around on purpose: the count line shows the host's own arithmetic on the counters.
    const uint64_t renderCount = c.inWorkArea - c.notUnique - c.doubles - c.merged;
    struct Line {
        const char* label;
        std::string value;
    };
    const Line lines[] = {
        {"\nMultiRender Count :                  ",
         std::to_string(renderCount) + " - " + std::to_string(scan.ranges.size())},
        {"\nStart :                              ", std::to_string(exportStart)},
        {"\nEnd :                                ", std::to_string(exportEnd)},
        {"\nMakers_Count :                       ", std::to_string(c.markers)},
        {"\nMakersWithUnderscore_Count :         ", std::to_string(c.withUnderscore)},
        {"\nMakersWithUnderscoreWorkArea_Count : ", std::to_string(c.inWorkArea)},
        {"\nMakers_DoubleAdobeBug_Count :        ", std::to_string(c.merged)},
        {"\nMarkers_ThatAreDoublesOfTheSame :    ", std::to_string(c.doubles)},
        {"\nMarkers_AdobeEnd999Corrected :       ", std::to_string(c.corrected)},
        {"\nMarkers_ThatAreNotUnique :           ", std::to_string(c.notUnique)},
    };
    std::string summary;
    for (const Line& line : lines) {
        summary += line.label;
        summary += line.value;
    }
    summary += "\n";
    return summary;
}

} // namespace tvx
