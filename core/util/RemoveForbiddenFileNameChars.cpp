/*
 * Drops each character found in the fixed forbidden set and keeps every other in order; nothing is
 * put in its place.
 */
#include "core/util/RemoveForbiddenFileNameChars.h"

wxString RemoveForbiddenFileNameChars(const wxString& text) {
    static const wxString forbidden = "*?\\/:\"<>|";
    wxString out;
    out.reserve(text.length());
    for (wxUniChar c : text)
        if (forbidden.Find(c) == wxNOT_FOUND)
            out += c;
    return out;
}
