#pragma once

// Readable wxString values in test failure messages.

#include <ostream>
#include <wx/string.h>

inline void PrintTo(const wxString& text, std::ostream* os) {
    *os << '"' << text.utf8_string() << '"';
}
