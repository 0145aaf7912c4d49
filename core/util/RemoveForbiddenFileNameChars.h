#pragma once

#include <wx/string.h>

// The text without the characters that Windows forbids in file names (* ? \ / : " < > |), so a
// name made here is valid on every system a project travels to.
wxString RemoveForbiddenFileNameChars(const wxString& text);
