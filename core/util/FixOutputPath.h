#pragma once

#include <wx/string.h>

// Cuts the output path after the last occurrence of marker in its file-name part (never in a
// folder name: "/home/u/my.project/clip" keeps its folder), or replaces what follows the cut with
// "." + newExtension when one is given; then removes what this platform forbids in a file name
// (only the separator, so the host's name is kept whole) and writes the result into output. With
// trimToDrive (After Effects), a Windows drive pattern preceded by other text ("junk C:\out\clip.")
// starts the output at its drive letter; a native path here never has one, so this step leaves it
// alone. Returns whether the marker was found.
bool FixOutputPath(const wxString& path, wxString& output, const wxString& marker, bool trimToDrive,
                   const wxString& newExtension = wxString());
