#pragma once

#include <cstdint>
#include <wx/string.h>

// Result of CreateDirectoryChecked: zeroed on success, else failed 1 and a text for the user.
struct DirectoryResult {
    std::uint16_t failed = 0;
    wxString text;
};

// Creates one folder level; an existing folder counts as success. On any other failure the text
// is "Impossible to create Directory at : " followed by the path (kept whole, however long).
DirectoryResult CreateDirectoryChecked(const wxString& path);
