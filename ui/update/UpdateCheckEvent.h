#pragma once

#include <wx/event.h>

// Queued by the update check's download thread to its dialog: window id 0, the integer the
// latest published build, or 0 when none could be read.
wxDECLARE_EVENT(UpdateCheckEvent, wxCommandEvent);
