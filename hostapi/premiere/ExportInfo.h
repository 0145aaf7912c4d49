#pragma once
// Facts of the source the host gives through the export-information suite.

#include "hostapi/premiere/ExporterTypes.h"

namespace ppro {

enum ExportInfoKey : int32 {
    kExportInfoVideoWidth = 0,
    kExportInfoVideoHeight = 1,
    kExportInfoVideoFrameRate = 2, // frame duration in ticks
    kExportInfoVideoFieldType = 3,
    kExportInfoPixelAspectNumerator = 5,
    kExportInfoPixelAspectDenominator = 6,
    kExportInfoAudioChannelsType = 8,
    kExportInfoAudioSampleRate = 9,
    kExportInfoSequenceStartTimecode = 19, // host-allocated ExportInfoTimecode
    kExportInfoSourceChannelCount = 21,
    kExportInfoPixelFormats = 22, // host-allocated ExportInfoPixelFormats
};

// Which member of the answer's value the host filled (ours).
enum ExportInfoValueType : int32 {
    kExportInfoTypeNone = 0,
    kExportInfoTypeInt32 = 1,
    kExportInfoTypeInt64 = 2,
    kExportInfoTypeTime = 3,
    kExportInfoTypeFloat64 = 4,
    kExportInfoTypeMemory = 5, // freed by the exporter through the memory suite
};

// The answer's value follows its first 32-bit word.
#pragma pack(push, 4)
struct ExportInfoAnswer {
    int32 type;
    union {
        int32 intValue;
        int64 int64Value;
        PrTime timeValue;
        double floatValue;
        void* memValue;
    } value;
};
#pragma pack(pop)
static_assert(offsetof(ExportInfoAnswer, value) == 4);

// Key 19: the sequence's start time code (layout ours).
struct ExportInfoTimecode {
    int64 numerator;
    int64 denominator;
    std::uint8_t dropFrame;
};

// Key 22: two counted lists of 32-bit numbers describing the source's pixel formats (layout
// ours): firstCount + secondCount numbers follow this header in the same host block, the first
// list then the second.
struct ExportInfoPixelFormats {
    uint32 firstCount;
    uint32 secondCount;
};
inline uint32* PixelFormatValues(ExportInfoPixelFormats* list) {
    return reinterpret_cast<uint32*>(list + 1);
}
inline const uint32* PixelFormatValues(const ExportInfoPixelFormats* list) {
    return reinterpret_cast<const uint32*>(list + 1);
}

} // namespace ppro
