#pragma once
// One exporter instance: the host allocates its memory (through the memory suite) and hands its
// address back in every selector record.

#include "hostapi/premiere/ExporterParams.h"
#include "premiere/ExporterHostSuites.h"
#include "premiere/MultiRenderRange.h"

#include <memory>
#include <string>
#include <vector>

struct ExportSession;
struct tvxOS;

constexpr int kExporterParamCount = 17;

struct ExporterInstance {
    ExporterInstance();
    ~ExporterInstance();
    ExporterInstance(const ExporterInstance&) = delete;
    ExporterInstance& operator=(const ExporterInstance&) = delete;

    std::unique_ptr<tvxOS> recordCopy;      // this instance's copy of the settings record
    std::unique_ptr<ExportSession> session; // per-export state, absent between uses
    bool dialogOpen = false;
    ppro::uint32 exporterID = 0;
    std::string buttonInHand; // identifier of the parameter button being handled
    bool hasRanges = false;
    std::unique_ptr<std::vector<MultiRenderRange>> ranges;
    bool exportCancelled = false; // the user cancelled the export: no further range renders
    bool frameBoundsUnknownLogged = false; // the host could not tell a frame's size (said once)
    ppro::int32 sourceWidth = 0;
    ppro::int32 sourceHeight = 0;
    ppro::int32 exportAudio = 0;
    ppro::int32 exportVideo = 0;
    ppro::PrTime rangeStart = 0;
    ppro::PrTime rangeEnd = 0;
    ppro::PrTime rangeDuration = 0;
    ppro::uint32 fileObject = 0;
    ppro::uint32 timeline = 0;
    ppro::int32 channelLayout = 0;
    ppro::int64 ticksPerFrame = 0;
    ppro::int64 ticksPerSample = 0;
    float audioProgressShare = 0.0f;
    ppro::int64 ticksPerSecond = 0;
    ppro::int32 audioDepth = 0;
    const ppro::BasicSuite* basicSuite = nullptr;
    ExporterHostSuites suites;
    ppro::ParamDefinition paramDefinitions[kExporterParamCount]{};
};

// The instance a selector record carries (its address follows the exporter id), or null.
template <class Rec> ExporterInstance* InstanceOf(void* record) {
    return record != nullptr
               ? static_cast<ExporterInstance*>(static_cast<Rec*>(record)->privateData)
               : nullptr;
}
