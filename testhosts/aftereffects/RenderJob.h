#pragma once
// The main job of tvx-ae-host: one render-queue item of a synthetic comp rendered through the
// output module, as a user would from After Effects with a Tessavox output module (or several
// on the same item, fed frame by frame).

#include "testhosts/aftereffects/AeHost.h"
#include "testhosts/common/SyntheticPattern.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace tvx::aehost {

// One output module of the item and the settings stamped into its options.
struct ModuleJob {
    std::string container = "mov"; // "mov": "Tessavox .mov"; "mp4": "Tessavox .mp4"
    std::string outputPath;
    ae::int32 codecKind = 0;                                 // 0: as the settings have it
    std::vector<std::pair<std::string, std::string>> fields; // --set FIELD=VALUE
    bool hasParamsId = false;
    std::string paramsId;
};

enum class SoundDelivery { Interleaved, Before, After, None };

struct RenderJobOptions {
    std::vector<ModuleJob> modules;
    int width = 320;
    int height = 180;
    std::int64_t fpsNum = 24;
    std::int64_t fpsDen = 1;
    std::int64_t frames = -1; // -1: the work area's duration, else 24
    int bitsPerComponent = 8;
    bool alpha = false;
    bool detail = false; // grain over the picture's quadrants
    bool premultiplied = false;
    testhost::Rgba8 matte{0, 0, 0, 255};
    bool alphaInverted = false;
    int field = -1; // -1 progressive, 0 upper first, 1 lower first
    ae::int32 parNum = 1;
    ae::uint32 parDen = 1;
    int audioChannels = 2; // 0: no sound
    double audioRate = 48000.0;
    int sampleSize = 2;
    int sampleEncoding = ae::kSoundSigned;
    SoundDelivery sound = SoundDelivery::Interleaved;
    double soundFraction = 1.0;
    std::string compStart; // HH:MM:SS:FF, empty: 0
    bool hasWorkArea = false;
    std::int64_t workAreaStart = 0; // frames
    std::int64_t workAreaDuration = 0;
    bool dropFrame = false;
    bool hasCompId = true;
    ae::int32 compId = 7;
    std::string projectPath; // empty: unsaved
    int rowPadding = 0;
    int worldWidth = 0; // 0: the output's size
    int worldHeight = 0;
    int cancelAfter = -1; // the user stops the render after this many frames
    bool endAfterFailedStart = true;
};

// The settings an output module's options hold before the render: the defaults, then the
// identifier's record, then the codec and the fields, stamped as the module would stamp them.
// False with a reason for an identifier or field that is not one.
bool BuildOptionsBytes(const ModuleJob& module, int moduleIndex, std::vector<std::uint8_t>& bytes,
                       std::string& error);

// The output spec facts of a job.
bool MakeOutSpecFacts(const RenderJobOptions& job, const ModuleJob& module, OutSpecFacts& facts,
                      std::string& error);

// What one render did, for the tests.
struct RenderOutcome {
    bool callbacksSucceeded = true;
    std::vector<std::string> failures;           // "StartAdding answered 1", ...
    std::vector<std::uint64_t> samplesDelivered; // per module
    int framesRendered = 0;
    // Records a failure and says it on standard error.
    void Fail(const std::string& text);
};

// The comp of a job, added to the project; null with a reason when its times do not fit.
ae::CompRec* SetUpComp(ProjectModel& project, const RenderJobOptions& job, std::string& error);

// A Tessavox output module of `item` as After Effects opens one from a project: its output spec
// from the job, `storedOptions` handed in as old options (InitOutputSpec), then its description
// (GetOutputInfo), printed to `out` unless it is null. Null when the module could not be opened.
ae::OutputModuleRec* OpenOurModule(AeHost& host, ae::RQItemRec& item, const RenderJobOptions& job,
                                   const ModuleJob& module,
                                   const std::vector<std::uint8_t>& storedOptions, std::FILE* out,
                                   RenderOutcome& outcome);

// Renders the job's frames and sound through these output modules (already opened), from
// SetOutputFile to EndAdding.
void RenderModules(AeHost& host, const RenderJobOptions& job,
                   const std::vector<ae::OutputModuleRec*>& modules, std::FILE* out,
                   RenderOutcome& outcome);

// The project closes: every module's options are disposed of.
void CloseModules(AeHost& host, const std::vector<ae::OutputModuleRec*>& modules,
                  RenderOutcome& outcome);

RenderOutcome RunRender(AeHost& host, const RenderJobOptions& job, std::FILE* out);

// The whole main job: entry, render, balance; 0 only when every callback answered success and
// the host is balanced.
int RunRenderJob(AeHost& host, const RenderJobOptions& job, std::FILE* out);

} // namespace tvx::aehost
