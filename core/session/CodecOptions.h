#pragma once

// What one codec branch of the video launch contributes to the video command line.

#include <vector>
#include <wx/string.h>

namespace tvx {

struct CodecOptions {
    wxString codecText;               // the codec text of the video line
    std::vector<wxString> filters;    // added to the filter list now
    std::vector<wxString> x264Params; // added to the x264 parameter list
    wxString extraFilter;             // appended at the very end of the filter list
    bool colourFlag = false;          // "write_colr" in both movie-flag lists
    bool clearFilters = false;        // the branch builds its own filter graph
    std::vector<wxString> logLines;   // notes for the log only
};

} // namespace tvx
