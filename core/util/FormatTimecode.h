#pragma once

#include "core/util/Rational.h"

#include <wx/string.h>

// Time code text "HH:MM:SS:FF" (or "HH:MM:SS.FF" for drop frame) of a time in seconds. With both
// drop-frame switches set, the time is first moved by the frames that drop-frame counting skips.
wxString FormatTimecode(const Rational& time, double frameRate, bool dropFrame, bool applyDrop);
