#include "core/util/FixOutputPath.h"

namespace {

// A file name on this platform may hold any character but the separator (and the terminating
// zero): the name the host gave is kept as it is. The toolkit's Windows set is for names the
// system makes from outside text (marker names), not for the user's own.
wxString RemovePlatformForbiddenFileNameChars(const wxString& name) {
    wxString out;
    out.reserve(name.length());
    for (wxUniChar c : name)
        if (c != '/' && c != wxUniChar(0))
            out += c;
    return out;
}

bool IsAsciiLetter(wxUniChar c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "X:\" or "X:/" behind some other text, the last one in the output: where it starts.
int DrivePatternStart(const wxString& output) {
    if (output.StartsWith("/"))
        return wxNOT_FOUND;
    const int colon = output.Find(':', true);
    if (colon < 2 || static_cast<size_t>(colon) + 1 >= output.length())
        return wxNOT_FOUND;
    const wxUniChar after = output[static_cast<size_t>(colon) + 1];
    if (!IsAsciiLetter(output[static_cast<size_t>(colon) - 1]) || (after != '\\' && after != '/'))
        return wxNOT_FOUND;
    return colon - 1;
}

} // namespace

bool FixOutputPath(const wxString& path, wxString& output, const wxString& marker, bool trimToDrive,
                   const wxString& newExtension) {
    const size_t separator = path.find_last_of('/');
    const size_t nameStart = separator == wxString::npos ? 0 : separator + 1;
    const wxString folder = path.substr(0, nameStart);
    wxString name = path.substr(nameStart);

    const size_t at = name.rfind(marker);
    const bool found = at != wxString::npos;
    if (found) {
        if (!newExtension.empty())
            name = name.substr(0, at) + "." + newExtension;
        else
            name = name.substr(0, at + marker.length());
    }
    output = folder + RemovePlatformForbiddenFileNameChars(name);

    if (trimToDrive) {
        const int start = DrivePatternStart(output);
        if (start > 0)
            output = output.substr(static_cast<size_t>(start));
    }
    return found;
}
