#pragma once
// Facts of the source, from the host's export-information suite. A fact the host cannot give
// reads as 0.

#include "hostapi/premiere/ExportInfo.h"
#include "hostapi/premiere/ExporterSuites.h"

#include <string>

struct ExporterInstance;

struct SourceFacts {
    ppro::int32 width = 0;
    ppro::int32 height = 0;
    ppro::PrTime frameDuration = 0; // ticks
    ppro::int32 fieldType = 0;
    ppro::int32 pixelAspectNum = 0;
    ppro::int32 pixelAspectDen = 0;
    ppro::int32 channelType = 0;
    double sampleRate = 0.0;
};

ppro::int32 SourceInt(const ExporterInstance& instance, ppro::int32 key);
ppro::PrTime SourceTicks(const ExporterInstance& instance, ppro::int32 key);
double SourceFloat(const ExporterInstance& instance, ppro::int32 key);
SourceFacts ReadSourceFacts(const ExporterInstance& instance);

// Key 19: the sequence's start time code; false when the host gives none. The host's block is
// freed here.
bool SourceTimecode(const ExporterInstance& instance, ppro::int64& num, ppro::int64& den,
                    bool& dropFrame);

// Key 22 as text: up to 16 numbers of the first list joined by ", " and " | ", then up to 16 of
// the second ("" when the host gives none). The host's block is freed here.
std::string SourcePixelFormatsText(const ExporterInstance& instance);
