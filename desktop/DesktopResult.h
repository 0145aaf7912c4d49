#pragma once

#include "core/model/tvxOS.h"

#include <string>
#include <wx/string.h>

// What the desktop program hands to whoever started it, on standard error.

inline constexpr const char* kDesktopBanner = "Tessavox v1.12.2 build544\n";
inline constexpr const char* kDesktopDefaultsNotice =
    "No -encodingParamsID will take default encoding parameters\n";

// The record every run starts from: the defaults (built from a record whose only set slots are
// the reset and valid flags), confirmed (reset 0), MOV, stored by the desktop host. Not stamped.
tvxOS MakeDesktopStartRecord();

// The summary in the toolkit's current narrow encoding; empty when it cannot be converted.
std::string NarrowDescription(const wxString& summary);

// "{'encoding_params_id' : '<id>','encoding_params_description' : '<description>'}", with no
// line end.
std::string DesktopResultLine(const std::string& identifier, const std::string& description);
