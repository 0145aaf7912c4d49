#pragma once

// Small text helpers shared by the command-line builders.

#include <vector>
#include <wx/string.h>

namespace tvx {

// printf "%.Nf" of a value, always with a dot: the encoder parses these numbers, so the user's
// locale must never turn the dot into a comma.
wxString FormatFixed(double value, int decimals);

// The prefix followed by the items with the separator between them; empty for no items.
wxString JoinOptions(const std::vector<wxString>& items, const wxString& prefix,
                     const wxString& separator);

} // namespace tvx
