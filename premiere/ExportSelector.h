#pragma once
// The export: one or more ranges of the sequence, each rendered into its own file by a fresh
// CompressionSession: the audio first, then the host's export loop with one callback per frame.

#include "hostapi/premiere/ExporterSuites.h"

#include <string>
#include <string_view>

struct ExporterInstance;

ppro::PrResult ExportFromStartToEnd(ExporterInstance& instance, ppro::PrTime start,
                                    ppro::PrTime end, bool isMarkerRange,
                                    const std::string& rangeOutputName);

// The host's export loop calls this once per frame; the callback data is the instance.
ppro::PrResult FrameCompletionCallback(ppro::uint32 pass, ppro::uint32 frameNumber,
                                       ppro::uint32 repeatCount, ppro::PPixHand frame,
                                       void* callbackData);
ppro::PrResult ExportRenderedFrame(ExporterInstance& instance, ppro::PPixHand frame,
                                   ppro::uint32 repeatCount);

// Shows an event in the host's event list; the error suite's answer (0 without the suite).
ppro::PrResult PostHostMessage(ExporterInstance& instance, ppro::uint32 eventType,
                               std::u16string_view title, std::u16string_view text);

// The host's output path made the exporter's: only the file name's extension is replaced by the
// container's ("mp4" for container 3, else "mov"); a name without one gets it added.
std::string ExportOutputPath(std::string_view hostPath, int containerSlot);
