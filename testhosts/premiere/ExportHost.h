#pragma once
// The export side of tvx-ppro-host: what the host serves while the exporter exports (the output
// file object, the export loop with its frames, the audio renderers, progress with pause and
// cancel), how it misbehaves on request, and what it saw, for the tests to read.

#include "hostapi/premiere/ExporterSuites.h"
#include "testhosts/premiere/SyntheticSource.h"

#include <memory>
#include <string>
#include <vector>

namespace tvx::pprohost {

// The one output file object and the one timeline of an export (ours).
constexpr ppro::uint32 kOutputFileObject = 1;
constexpr ppro::uint32 kTimelineID = 1;

struct ExportHostOptions {
    std::string outputPath; // the path of the output file object, as the user typed it
    bool sourceAlpha = false;
    bool detail = false; // grain over the picture's quadrants
    int rowPadding = 0;  // bytes added to every delivered row
    ppro::uint32 deliverFormat =
        0;                // frames in this format instead of the requested one; 0: as asked
    int deliverWidth = 0; // frames of this size instead of the export size; 0: as asked
    int deliverHeight = 0;
    ppro::int32 reportedRowBytes = 0; // row bytes the PPix suite claims; 0: the real ones
    int nullFrameAt = -1;             // this frame is handed over without a frame
    // Every frame is handed over once for this many frames of the range, as the host does for
    // a still: the exporter writes it that many times.
    int repeat = 1;
    bool refuseFrameBounds = false; // the PPix suite cannot tell a frame's size
    // The user's actions, by frame of the export loop or by progress update (1-based).
    int pauseAtFrame = -1;
    int cancelAtFrame = -1;
    int pauseAtProgress = 0;
    int cancelAtProgress = 0;
    bool cancelWhilePaused = false;
    // Audio renderers.
    ppro::int32 maxBlip = -1; // the largest block the renderers report; -1: one frame's samples
    int failAudioReadAt = 0;  // the Nth read of any renderer fails (1-based); 0: never
    bool failAudioRenderer = false;
};

struct AudioRendererRecord {
    ppro::uint32 id = 0;
    int suiteVersion = 0;
    ppro::PrTime startTime = 0;
    ppro::int32 channelType = 0; // version 1
    ppro::int32 channelCount = 0;
    std::vector<ppro::int32> labels; // version 2
    ppro::int32 sampleType = 0;
    float sampleRate = 0;
    std::int64_t position = 0; // next sample of the sequence to read
    std::uint64_t samplesRead = 0;
    int reads = 0;
    bool released = false;
};

struct ExportLoopRecord {
    ppro::ExportLoopRenderParams params{};
    ppro::uint32 passes = 0;
    int framesDelivered = 0;
    ppro::PrResult answer = 0;
};

struct ExportHostState {
    std::vector<AudioRendererRecord> renderers;
    std::vector<ExportLoopRecord> loops;
    std::vector<float> progress;                // every fraction the exporter reported
    std::vector<std::uint32_t> framesDelivered; // sequence frame numbers, in delivery order
    int audioReads = 0;
    int resumes = 0;
    bool cancelled = false;
    bool pauseDelivered = false;
    bool progressPauseDelivered = false;
    // The frame being delivered; the PPix suite answers for it.
    std::unique_ptr<SyntheticFrame> frame;
};

// Puts the export functions into the host's suite tables.
void InstallExportSuites(ppro::ExportProgressSuite& progress, ppro::ExportFileSuite& file,
                         ppro::PPixSuite& ppix, ppro::PPix2Suite& ppix2,
                         ppro::SequenceAudioSuite1& audio1, ppro::SequenceAudioSuite2& audio2,
                         ppro::AudioSuite& audio, ppro::ExporterUtilitySuite& utility,
                         ppro::SequenceInfoSuite& sequenceInfo);

} // namespace tvx::pprohost
