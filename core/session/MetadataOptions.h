#pragma once

// Metadata options of the video and mux lines: start time code, the QuickTime alpha-mode tag,
// the XMP link back to an After Effects project, and the stream's encoder tag.

#include <cstdint>
#include <wx/string.h>

class wxCodecInfo;

namespace tvx {

struct MetadataFacts {
    bool isAfterEffects = false;
    bool isPremiereFamily = false;
    bool isOtherHost = false;
    bool metadataTimecode = true; // global setting
    bool enableXmp = false;       // global setting
    bool ntsc = false;            // the frame-rate text is an NTSC m/1001 rate
    wxString projectPath;
    int32_t renderItemId = -1;
    wxString encoderVersionText;
};

// The start of the output in seconds, stored back as `startTimecode`. After Effects starts at the
// composition's display start (plus the work area when the whole work area renders); at NTSC
// rates the host's times run 1001/1000 slower than the time code, so they are scaled by
// 1000/1001 exactly.
void UpdateStartTimecode(wxCodecInfo& info, const MetadataFacts& facts);

// The XMP packet that lets the host find the project and composition a file was rendered from.
// The project path is XML-escaped.
wxString MakeXmpPacket(const wxString& projectPath, int32_t renderItemId);

// "<summary>, TVX <product version> <encoder version>", with Hap's alpha variants named.
wxString MakeEncoderTag(const wxCodecInfo& info, const wxString& encoderVersionText);

// The whole metadata text, in order: time code, alpha tag, XMP, encoder tag. Updates
// `startTimecode` and clears `dropFrame` when a time code is written (always non-drop).
wxString BuildMetadataText(wxCodecInfo& info, const MetadataFacts& facts);

} // namespace tvx
