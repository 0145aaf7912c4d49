#include "testhosts/aftereffects/RenderJob.h"

#include "core/model/CodecTables.h"
#include "core/model/ParamsId.h"
#include "core/model/tvxOS.h"
#include "testhosts/aftereffects/WorldSource.h"
#include "testhosts/common/RecordFields.h"
#include "testhosts/common/Timecode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>

namespace tvx::aehost {

namespace {

constexpr std::size_t kOptionsHandleSize = 272;

// n frames at the job's rate as a host time (value / scale seconds); false when it does not fit.
bool FramesAsTime(std::int64_t frames, const RenderJobOptions& job, ae::Time& time) {
    const std::int64_t value = frames * job.fpsDen;
    if (job.fpsNum <= 0 || job.fpsNum > std::numeric_limits<ae::uint32>::max() ||
        value > std::numeric_limits<ae::int32>::max() ||
        value < std::numeric_limits<ae::int32>::min()) {
        return false;
    }
    time = {ae::int32(value), ae::uint32(job.fpsNum)};
    return true;
}

std::int64_t FrameCount(const RenderJobOptions& job) {
    if (job.frames >= 0) {
        return job.frames;
    }
    return job.hasWorkArea ? job.workAreaDuration : 24;
}

// Samples of the sequence up to the start of frame n.
std::int64_t SamplesBefore(std::int64_t n, const RenderJobOptions& job) {
    if (job.audioRate <= 0 || job.fpsNum <= 0) {
        return 0;
    }
    return std::int64_t(
        std::floor(double(n) * job.audioRate * double(job.fpsDen) / double(job.fpsNum)));
}

// A file as it lies in its folder: a render that writes it changes its size or its time.
struct FileStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written;
    bool operator==(const FileStamp&) const = default;
};
using OutputFiles = std::map<std::string, FileStamp>;

// The extension of the module's files, as it registered it (".mov"), without its dot.
std::string ModuleExtension(const AeHost& host, const ae::OutputModuleRec& om) {
    const auto& modules = host.Registration().modules;
    if (om.spec.registration < 0 || std::size_t(om.spec.registration) >= modules.size()) {
        return {};
    }
    const char* extension = modules[std::size_t(om.spec.registration)].info.createExtension;
    return std::string(extension + 1, extension + sizeof modules[0].info.createExtension);
}

// Whether `name` is one the module may give the render's file for the output file name `given`:
// the given name with its extension (the module's, `extension`) replaced by the file's (the
// module's, or "gif" for an animated GIF), and the encoding options in brackets before it when
// the user asked for them. The module never changes the folder, nor the rest of the name.
bool MayBeOutputName(const std::string& name, const std::string& given,
                     const std::string& extension) {
    const std::size_t at = given.rfind("." + extension);
    for (const std::string& written : {extension, std::string("gif")}) {
        const std::string dotted = "." + written;
        // The given name up to the module's extension; without one, a name that already ends
        // with the file's extension loses that.
        const std::string base = at != std::string::npos ? given.substr(0, at)
                                 : given.ends_with(dotted)
                                     ? given.substr(0, given.size() - dotted.size())
                                     : given;
        if (name == base + dotted) {
            return true;
        }
        const std::string opening = base + " [";
        const std::string closing = "]" + dotted;
        if (name.size() > opening.size() + closing.size() && name.rfind(opening, 0) == 0 &&
            name.compare(name.size() - closing.size(), closing.size(), closing) == 0) {
            return true;
        }
    }
    return false;
}

// The files that could be the render's output for the output path, each as it lies now.
OutputFiles OutputCandidates(const std::string& outputPath, const std::string& extension) {
    const std::filesystem::path path(outputPath);
    const std::string given = path.filename().string();
    std::error_code error;
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    OutputFiles files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!MayBeOutputName(name, given, extension) || !entry.is_regular_file(error)) {
            continue;
        }
        FileStamp stamp;
        stamp.size = entry.file_size(error);
        if (error) {
            continue;
        }
        stamp.written = entry.last_write_time(error);
        if (!error) {
            files[name] = stamp;
        }
    }
    return files;
}

// Whether the render wrote a file for the output path: one that is new, or changed since
// `before`. A file that lay there before the render and is as it was (a stale output a failed
// render left alone) was not written by it.
bool OutputWritten(const std::string& outputPath, const std::string& extension,
                   const OutputFiles& before) {
    for (const auto& [name, stamp] : OutputCandidates(outputPath, extension)) {
        const auto earlier = before.find(name);
        if (earlier == before.end() || !(earlier->second == stamp)) {
            return true;
        }
    }
    return false;
}

// A module whose InitOutputSpec failed leaves the project: its options go as After Effects
// disposes of any module's, the old options the host handed in (still the spec's, never taken by
// the plug-in) by the host itself, a handle the plug-in installed through DisposeOutputOptions.
void DropFailedModule(AeHost& host, ae::OutputModuleRec& om, ae::MemHandle handedIn,
                      RenderOutcome& outcome) {
    ae::MemHandle options = om.spec.options;
    if (options == nullptr) {
        return;
    }
    if (options == handedIn) {
        om.spec.options = nullptr;
        host.Handles().Free(options);
        return;
    }
    if (const ae::Err r = host.DisposeOutputOptions(om, options)) {
        outcome.Fail("DisposeOutputOptions answered " + std::to_string(r));
    }
}

// One render of an item's output modules, from SetOutputFile to EndAdding, in the steps After
// Effects takes. A module whose StartAdding failed gets no frames or sound; the render stops at
// the first frame or chunk a module refuses.
class ModulesRender {
public:
    ModulesRender(AeHost& host, const RenderJobOptions& job,
                  const std::vector<ae::OutputModuleRec*>& modules, std::FILE* out,
                  RenderOutcome& outcome)
        : host_(host), job_(job), modules_(modules), out_(out), outcome_(outcome),
          frames_(FrameCount(job)), started_(modules.size(), false) {
        // What lies at each output's name already: only a file this render wrote counts as its
        // output.
        for (const ae::OutputModuleRec* om : modules_) {
            extensions_.push_back(ModuleExtension(host_, *om));
            before_.push_back(OutputCandidates(om->spec.facts.outputPath, extensions_.back()));
        }
        sound_.channels = job.audioChannels;
        sound_.sampleSize = job.sampleSize;
        sound_.encoding = job.sampleEncoding;
        sound_.rate = job.audioRate;
        soundLimit_ =
            std::int64_t(std::floor(job.soundFraction * double(SamplesBefore(frames_, job))));
        outcome_.samplesDelivered.assign(modules.size(), 0);
    }

    // Every module is told its file and started; whether any started.
    bool StartAdding() {
        for (std::size_t i = 0; i < modules_.size(); ++i) {
            const ae::Err setFile = host_.SetOutputFile(*modules_[i]);
            if (setFile != ae::kErrUseDefault && setFile != ae::kErrNone) {
                outcome_.Fail("SetOutputFile answered " + std::to_string(setFile));
            }
            const ae::Err r = host_.StartAdding(*modules_[i]);
            started_[i] = r == ae::kErrNone;
            if (!started_[i]) {
                outcome_.Fail("StartAdding of output module " + std::to_string(i + 1) +
                              " answered " + std::to_string(r));
            }
        }
        return std::find(started_.begin(), started_.end(), true) != started_.end();
    }

    // The whole sound in one go, when the job delivers it at that moment.
    void DeliverSoundIf(SoundDelivery when) {
        if (WithSound() && job_.sound == when) {
            DeliverSound(0, frames_);
        }
    }

    // The frames up to the end or the user's stop, each followed by its sound when interleaved.
    void AddFrames() {
        const std::int64_t rendered =
            job_.cancelAfter >= 0 ? std::min<std::int64_t>(job_.cancelAfter, frames_) : frames_;
        WorldSource source(Layout());
        for (std::int64_t f = 0; f < rendered && !stopped_; ++f) {
            AddFrame(f, source.Draw(std::uint32_t(f)));
            if (WithSound() && job_.sound == SoundDelivery::Interleaved) {
                DeliverSound(f, f + 1);
            }
        }
        if (job_.cancelAfter >= 0 && rendered < frames_) {
            userStopped_ = true;
            std::fprintf(out_, "the user stopped the render after %lld frames\n",
                         (long long)rendered);
        }
    }

    // Every started module is ended (and, as the job asks, every one that failed to start), and
    // must have written its file unless something failed or the user stopped.
    void EndAdding() {
        for (std::size_t i = 0; i < modules_.size(); ++i) {
            if (!started_[i] && !job_.endAfterFailedStart) {
                continue;
            }
            if (const ae::Err r = host_.EndAdding(*modules_[i])) {
                outcome_.Fail("EndAdding answered " + std::to_string(r));
            }
            // A render whose every callback succeeded owes the user a file of its own making; one
            // the user stopped owes none, as it may have stopped before the first frame.
            if (started_[i] && outcome_.callbacksSucceeded && !userStopped_ &&
                !OutputWritten(modules_[i]->spec.facts.outputPath, extensions_[i], before_[i])) {
                outcome_.Fail("output module " + std::to_string(i + 1) + " wrote no file for " +
                              modules_[i]->spec.facts.outputPath);
            }
        }
    }

    void PrintSoundDelivered() const {
        for (std::size_t i = 0; i < modules_.size(); ++i) {
            std::fprintf(out_, "output module %zu: sound samples delivered: %llu\n", i + 1,
                         (unsigned long long)outcome_.samplesDelivered[i]);
        }
    }

private:
    bool WithSound() const { return job_.audioChannels > 0 && job_.sound != SoundDelivery::None; }

    WorldLayout Layout() const {
        WorldLayout layout;
        layout.width = job_.worldWidth > 0 ? job_.worldWidth : job_.width;
        layout.height = job_.worldHeight > 0 ? job_.worldHeight : job_.height;
        layout.deep = job_.bitsPerComponent == 16;
        layout.alpha = job_.alpha;
        layout.premultiplied = job_.alpha && job_.premultiplied;
        layout.matte = job_.matte;
        layout.rowPadding = job_.rowPadding;
        layout.detail = job_.detail;
        return layout;
    }

    void AddFrame(std::int64_t f, const ae::World& world) {
        for (std::size_t i = 0; i < modules_.size() && !stopped_; ++i) {
            if (!started_[i]) {
                continue;
            }
            const ae::Err r = host_.AddFrame(*modules_[i], ae::int32(f), ae::int32(frames_), world);
            if (r != ae::kErrNone) {
                outcome_.Fail("AddFrame of output module " + std::to_string(i + 1) + " answered " +
                              std::to_string(r) + " at frame " + std::to_string(f));
                stopped_ = true;
            }
        }
        if (!stopped_) {
            ++outcome_.framesRendered;
        }
    }

    // The sound of frames [first, last), cut at the limit, one chunk a frame.
    void DeliverSound(std::int64_t first, std::int64_t last) {
        for (std::int64_t f = first; f < last && !stopped_; ++f) {
            const std::int64_t from = SamplesBefore(f, job_);
            const std::int64_t to = std::min(SamplesBefore(f + 1, job_), soundLimit_);
            if (to <= from) {
                continue;
            }
            const std::vector<std::uint8_t> chunk =
                MakeSoundChunk(sound_, from, std::uint32_t(to - from));
            const ae::Time start{ae::int32(from), ae::uint32(job_.audioRate)};
            for (std::size_t i = 0; i < modules_.size(); ++i) {
                if (!started_[i]) {
                    continue;
                }
                const ae::Err r = host_.AddSoundChunk(*modules_[i], start, std::uint32_t(to - from),
                                                      chunk.data());
                outcome_.samplesDelivered[i] += std::uint64_t(to - from);
                if (r != ae::kErrNone) {
                    outcome_.Fail("AddSoundChunk answered " + std::to_string(r) + " at sample " +
                                  std::to_string(from));
                    stopped_ = true;
                }
            }
        }
    }

    AeHost& host_;
    const RenderJobOptions& job_;
    const std::vector<ae::OutputModuleRec*>& modules_;
    std::FILE* out_;
    RenderOutcome& outcome_;
    const std::int64_t frames_;
    std::vector<bool> started_;
    std::vector<std::string> extensions_; // each module's own, as it registered it
    std::vector<OutputFiles> before_;
    SoundFormat sound_;
    std::int64_t soundLimit_ = 0;
    bool stopped_ = false;     // a module refused a frame or a chunk
    bool userStopped_ = false; // the user stopped the render before its end
};

const char* ModuleName(const std::string& container) {
    return container == "mp4" ? "Tessavox .mp4" : "Tessavox .mov";
}

} // namespace

bool BuildOptionsBytes(const ModuleJob& module, int moduleIndex, std::vector<std::uint8_t>& bytes,
                       std::string& error) {
    tvxOS record;
    tvxOS_SetDefaults(record);
    if (module.hasParamsId) {
        std::vector<std::uint8_t> decoded;
        if (!DecodeParamsId(module.paramsId, decoded) || decoded.size() < 8) {
            error = "--params-id is not a base64 identifier";
            return false;
        }
        std::memcpy(record.data(), decoded.data(), std::min(decoded.size(), tvxOS::Size));
    }
    if (module.codecKind != 0 || !module.fields.empty()) {
        // What the settings dialog stores on OK: the user's choice, no longer the defaults.
        record.Set(tvxOS::SlotRecordReset, 0);
    }
    if (module.codecKind != 0) {
        record.Set(tvxOS::SlotCodecKind, std::uint64_t(module.codecKind));
    }
    for (const auto& [field, value] : module.fields) {
        if (!testhost::SetRecordField(record, field, value, error)) {
            return false;
        }
    }
    // As the module stamped the record when it last stored it.
    record.Set(tvxOS::SlotContainer, std::uint64_t(moduleIndex));
    record.Set(tvxOS::SlotHostKind, kHostAfterEffects);
    StampParamsRecord(record);
    bytes.assign(kOptionsHandleSize, 0);
    std::memcpy(bytes.data(), record.data(), tvxOS::Size);
    return true;
}

bool MakeOutSpecFacts(const RenderJobOptions& job, const ModuleJob& module, OutSpecFacts& facts,
                      std::string& error) {
    facts.outputPath = module.outputPath;
    facts.width = job.width;
    facts.height = job.height;
    facts.depth = (job.bitsPerComponent == 16 ? 48 : 24) + (job.alpha ? job.bitsPerComponent : 0);
    // 16.16, rounded to nearest.
    facts.fps = ae::Fixed(std::llround(double(job.fpsNum) * 65536.0 / double(job.fpsDen)));
    if (!FramesAsTime(FrameCount(job), job, facts.duration)) {
        error = "the render's duration does not fit a host time";
        return false;
    }
    facts.alpha = {};
    if (job.alpha) {
        facts.alpha.flags = (job.premultiplied ? ae::kAlphaPremultiplied : 0) |
                            (job.alphaInverted ? ae::kAlphaInverted : 0);
        facts.alpha.red = job.matte.r;
        facts.alpha.green = job.matte.g;
        facts.alpha.blue = job.matte.b;
    }
    facts.interlace = job.field < 0
                          ? ae::InterlaceLabel{ae::kFieldsProgressive, ae::kFieldOrderUpperFirst}
                          : ae::InterlaceLabel{ae::kFieldsInterlaced, job.field};
    facts.pixelAspect = {job.parNum, job.parDen};
    facts.soundChannels = job.audioChannels;
    facts.soundSampleSize = job.sampleSize;
    facts.soundEncoding = job.sampleEncoding;
    facts.soundRate = job.audioChannels > 0 ? job.audioRate : 0.0;
    return true;
}

void RenderOutcome::Fail(const std::string& text) {
    callbacksSucceeded = false;
    failures.push_back(text);
    std::fprintf(stderr, "tvx-ae-host: %s\n", text.c_str());
}

ae::CompRec* SetUpComp(ProjectModel& project, const RenderJobOptions& job, std::string& error) {
    ae::CompRec& comp = project.AddComp();
    comp.hasItem = job.hasCompId;
    comp.item.id = job.compId;
    comp.dropFrame = job.dropFrame ? 1 : 0;
    const std::int64_t frames = FrameCount(job);
    std::int64_t startFrame = 0;
    bool drop = job.dropFrame;
    if (!job.compStart.empty() &&
        !testhost::ParseTimecode(job.compStart, job.fpsNum, job.fpsDen, startFrame, drop)) {
        error = "--comp-start " + job.compStart + " is not a time code at this frame rate";
        return nullptr;
    }
    if (!FramesAsTime(startFrame, job, comp.displayStart) ||
        !FramesAsTime(job.hasWorkArea ? job.workAreaStart : 0, job, comp.workAreaStart) ||
        !FramesAsTime(job.hasWorkArea ? job.workAreaDuration : frames, job,
                      comp.workAreaDuration)) {
        error = "the comp's times do not fit a host time";
        return nullptr;
    }
    return &comp;
}

ae::OutputModuleRec* OpenOurModule(AeHost& host, ae::RQItemRec& item, const RenderJobOptions& job,
                                   const ModuleJob& module,
                                   const std::vector<std::uint8_t>& storedOptions, std::FILE* out,
                                   RenderOutcome& outcome) {
    const int registered = host.FindModule(ModuleName(module.container));
    if (registered < 0) {
        outcome.Fail(std::string("the plug-in registered no module \"") +
                     ModuleName(module.container) + "\"");
        return nullptr;
    }
    ae::OutputModuleRec& om = host.AddOutputModule(item, registered);
    std::string error;
    if (!MakeOutSpecFacts(job, module, om.spec.facts, error)) {
        outcome.Fail(error);
        return nullptr;
    }
    // The options as the project stored them, handed in as old options.
    om.spec.options = host.Handles().NewWithBytes("stored options", storedOptions);
    const ae::MemHandle handedIn = om.spec.options;
    if (const ae::Err r = host.InitOutputSpec(om)) {
        outcome.Fail("InitOutputSpec answered " + std::to_string(r));
        DropFailedModule(host, om, handedIn, outcome);
        return nullptr;
    }
    ae::Verbiage verbiage{};
    if (const ae::Err r = host.GetOutputInfo(om, verbiage)) {
        outcome.Fail("GetOutputInfo answered " + std::to_string(r));
    } else if (out != nullptr) {
        std::string description = verbiage.subType;
        std::replace(description.begin(), description.end(), '\n', ' ');
        std::fprintf(out, "output module %zu: %s, %s: %s\n", item.modules.size(), verbiage.name,
                     verbiage.type, description.c_str());
    }
    return &om;
}

void RenderModules(AeHost& host, const RenderJobOptions& job,
                   const std::vector<ae::OutputModuleRec*>& modules, std::FILE* out,
                   RenderOutcome& outcome) {
    ModulesRender render(host, job, modules, out, outcome);
    if (render.StartAdding()) {
        render.DeliverSoundIf(SoundDelivery::Before);
        render.AddFrames();
        render.DeliverSoundIf(SoundDelivery::After);
    }
    render.EndAdding();
    render.PrintSoundDelivered();
}

void CloseModules(AeHost& host, const std::vector<ae::OutputModuleRec*>& modules,
                  RenderOutcome& outcome) {
    for (ae::OutputModuleRec* om : modules) {
        if (om->spec.options == nullptr) {
            continue;
        }
        if (const ae::Err r = host.DisposeOutputOptions(*om, om->spec.options)) {
            outcome.Fail("DisposeOutputOptions answered " + std::to_string(r));
        }
    }
}

RenderOutcome RunRender(AeHost& host, const RenderJobOptions& job, std::FILE* out) {
    RenderOutcome outcome;
    // The project: one comp, one render-queue item, its output modules.
    ProjectModel& project = host.Project();
    project.project.path = job.projectPath;
    std::string error;
    ae::CompRec* comp = SetUpComp(project, job, error);
    if (comp == nullptr) {
        outcome.Fail(error);
        return outcome;
    }
    ae::RQItemRec& item = project.AddItem(*comp);
    std::vector<ae::OutputModuleRec*> modules;
    for (const ModuleJob& m : job.modules) {
        std::vector<std::uint8_t> bytes;
        if (!BuildOptionsBytes(m, m.container == "mp4" ? 3 : 2, bytes, error)) {
            outcome.Fail(error);
            return outcome;
        }
        ae::OutputModuleRec* om = OpenOurModule(host, item, job, m, bytes, out, outcome);
        if (om == nullptr) {
            return outcome;
        }
        modules.push_back(om);
    }
    RenderModules(host, job, modules, out, outcome);
    // The project closes: every output module's options go.
    CloseModules(host, modules, outcome);
    return outcome;
}

int RunRenderJob(AeHost& host, const RenderJobOptions& job, std::FILE* out) {
    const ae::Err entry = host.CallEntry();
    int status = 0;
    if (entry != ae::kErrNone) {
        std::fprintf(stderr, "tvx-ae-host: the entry answered %d\n", int(entry));
        status = 1;
    }
    const RenderOutcome outcome = RunRender(host, job, out);
    if (!outcome.callbacksSucceeded) {
        status = 1;
    }
    const auto problems = host.BalanceProblems();
    for (const auto& p : problems) {
        std::fprintf(stderr, "tvx-ae-host: unbalanced: %s\n", p.c_str());
    }
    return problems.empty() ? status : 3;
}

} // namespace tvx::aehost
