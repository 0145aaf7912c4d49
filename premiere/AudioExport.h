#pragma once
// The audio of a range: pulled from the host in blocks through an audio renderer, converted to
// the settings' sample format and written to the audio encoder before any frame is rendered.

#include "hostapi/premiere/ExporterTypes.h"

struct ExporterInstance;
class CompressionSession;
class wxCodecInfo;

// 0 or the host's answer to releasing the renderer; 6 when the session holds an error at the end.
ppro::PrResult ExportAudio(ExporterInstance& instance, CompressionSession& session,
                           wxCodecInfo& info);
