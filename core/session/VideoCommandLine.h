#pragma once

// The video encoder's and the mux's command lines of one render, built as plain text from the
// render's settings and a few facts of the session, so that the exact texts (which are logged and
// which the encoder parses) can be built and checked without starting anything.
//
// CompressionSession::LaunchVideoCompression gathers the facts, takes the pixel kinds, paths and
// lines back into the session and its video and mux runners, logs every message (reporting those
// marked so), and starts the video runner only when no check failed and the session holds no
// error; a runner that cannot start fails the render with the runner's own reason.

#include "core/session/FramePixelKind.h"

#include <cstdint>
#include <vector>
#include <wx/string.h>

class wxCodecInfo;

namespace tvx {

// What the command lines need besides the wxCodecInfo.
struct VideoLaunchFacts {
    // Host kind flags and global settings.
    bool isAfterEffects = false;
    bool isPremiereFamily = false;
    bool isOtherHost = false;
    bool metadataTimecode = true;
    bool enableXmp = false;

    // The session's error handler already holds an error: the checks that only run on a clean
    // session are skipped (their messages would hide the first failure).
    bool errorFlagged = false;

    // Frame description of the first frame (the After Effects kinds are replaced here).
    bool flip = false;
    FramePixelKind inputPixelKind = FramePixelKind::None;
    FramePixelKind outputPixelKind = FramePixelKind::None;

    // Streams of the render (video present + audio present) and whether a mux runs at the end.
    int processCount = 1;
    bool muxNeeded = false;

    // Runner 0 (video) and runner 2 (mux): command prefixes and output paths as the launch set
    // them (runner 2's output path is the final output).
    wxString videoCommandPrefix;
    wxString videoOutputPath;
    // Where a render muxed at its end encodes its video first; empty: the video output path
    // followed by ".video." and the output extension.
    wxString videoTemporaryPath;
    wxString muxCommandPrefix;
    wxString muxOutputPath;

    // Audio pieces of the session (audio input part, audio layout option, extra audio options)
    // and GetAudioInputPath().
    wxString audioInputPart;
    wxString audioLayoutOption;
    wxString extraAudioOptions;
    wxString quotedAudioInputPath;

    // The project link written as XMP, and the probe's version text for the encoder tag.
    wxString projectPath;
    int32_t renderItemId = -1;
    wxString encoderVersionText;
};

struct VideoLaunchMessage {
    wxString text;
    // True: append to the log lines and report through the error handler.
    // False: append to the log lines only.
    bool report = false;
};

struct VideoCommandLines {
    wxString videoCommandLine; // runner 0
    wxString muxCommandLine;   // runner 2, built on every launch whether it runs or not
    // Runner 2's line for a render muxed at its end that streams but gets no sound: the video
    // temporary file copied into the output with its movie box in front, which renaming the
    // temporary file would not give. Empty when the render does not stream or is not muxed.
    wxString videoOnlyMuxCommandLine;
    // Runner 0's output path: a temporary "<output>.video.<ext>" when the render is muxed later.
    wxString videoOutputPath;
    wxString quotedVideoOutputPath;
    wxString quotedFinalOutputPath; // empty for a render of one stream
    FramePixelKind inputPixelKind = FramePixelKind::None;
    FramePixelKind outputPixelKind = FramePixelKind::None;
    // Every message of the launch, in order: check failures (report) and notes (log only).
    std::vector<VideoLaunchMessage> messages;
    // A check failed: the video process must not be started.
    bool failed = false;
};

// A render muxed at its end (more than one stream) encodes its video into a temporary file first,
// unless the sound goes with the video or the output is an animated GIF: then the video goes
// straight to the output.
bool VideoGoesThroughTemporaryFile(const wxCodecInfo& info, int processCount);

// Builds both command lines. Writes back to `info` what the launch changes there: the start time
// code (`startTimecode`, scaled for NTSC rates) and `dropFrame` (cleared when a time code is
// written, since it is always written non-drop).
VideoCommandLines BuildVideoCommandLines(wxCodecInfo& info, const VideoLaunchFacts& facts);

} // namespace tvx
