// The start of a render: the comp's timing, then a fresh host and CompressionSession for the
// module, the output spec's facts, the paths, and the encoder's launch (with sound, the audio
// process starts here).

#include "aftereffects/AeAdapterGlobals.h"
#include "aftereffects/CallbackOptions.h"
#include "aftereffects/Callbacks.h"
#include "aftereffects/HostHandles.h"
#include "aftereffects/LoadHostInfo.h"
#include "aftereffects/LockedOptions.h"
#include "aftereffects/ModuleSessions.h"
#include "aftereffects/OptionsRecord.h"
#include "core/host/ErrorBox.h"
#include "core/host/qmErrorHandler.h"
#include "core/model/CodecTables.h"
#include "core/model/DescribeCodecInfo.h"
#include "core/session/CompressionSession.h"
#include "core/util/FixOutputPath.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

using module_sessions::kOptionsHandleSize;

namespace {

constexpr const char* kHeadlessNotice = "\nTessavox launched without GUI !\n"
                                        "\n";

// Why a render could not start, where the user sees it: through the session once there is one
// (its error box and encode log), else in a box of its own.
void ReportStartFailure(CompressionSession* session, const wxString& text) {
    if (session != nullptr) {
        session->LogAndReport(text);
        return;
    }
    tvx::ShowErrorBox(text.utf8_string(), "Tessavox Error");
}

wxString HostCallFailure(const char* call, ae::Err err) {
    return wxString::Format("Launch export error : After Effects answered %d to %s", int(err),
                            call);
}

// A path the host handed over as a UTF-16 text handle; no handle reads as an empty path.
ae::Err ReadPathHandle(OwnedHandle& handle, wxString& path) {
    path.clear();
    if (!handle) {
        return ae::kErrNone;
    }
    return handle.ReadText(path);
}

// Ends whatever the failed start had begun: no encoder child or thread outlives it, and nothing
// it wrote stays (the session deletes only what its own children wrote).
void AbandonRender(ModuleSession& module) {
    ExportSession& es = *module.exportSession;
    if (es.host && es.host->compressionSession) {
        CompressionSession& session = *es.host->compressionSession;
        if (session.running) {
            if (!session.HasError()) {
                session.LogAndReport(wxT("Launch export error"));
            }
            session.EndCompression();
        }
    }
    module_sessions::DeleteCompressionSession(module);
}

// Where the project and the output are, read before anything else changes: a failure here leaves
// the options as they were. The handles are the render's until the options are handed back.
class RenderPaths {
public:
    explicit RenderPaths(const ae::MemorySuite& memory)
        : projectHandle_(&memory), outputHandle_(&memory) {}

    // The project's path, then the output's: 0, or kErrGeneric once the failing call is reported.
    ae::Err Read(const ae::ProjSuite& projects, const ae::IOOutSuite& io, ae::OutSpec spec) {
        ae::Project project = nullptr;
        if (const ae::Err err = projects.GetProjectByIndex(0, &project)) {
            return Refuse("AEGP_GetProjectByIndex", err);
        }
        if (const ae::Err err = projects.GetProjectPath(project, projectHandle_.Out())) {
            return Refuse("AEGP_GetProjectPath", err);
        }
        if (const ae::Err err = ReadPathHandle(projectHandle_, project_)) {
            return Refuse("the project path's handle", err);
        }
        ae::uint8 fileReserved = 0;
        if (const ae::Err err = io.GetOutSpecFilePath(spec, outputHandle_.Out(), &fileReserved)) {
            return Refuse("AEGP_GetOutSpecFilePath", err);
        }
        if (const ae::Err err = ReadPathHandle(outputHandle_, output_)) {
            return Refuse("the output path's handle", err);
        }
        return ae::kErrNone;
    }

    // The output's handle, then the project's: 0, or the first failing call's error.
    ae::Err FreeHandles() {
        if (const ae::Err err = outputHandle_.Free()) {
            return err;
        }
        return projectHandle_.Free();
    }

    const wxString& Project() const { return project_; }
    const wxString& Output() const { return output_; }

private:
    static ae::Err Refuse(const char* call, ae::Err err) {
        ReportStartFailure(nullptr, HostCallFailure(call, err));
        return ae::kErrGeneric;
    }

    OwnedHandle projectHandle_;
    OwnedHandle outputHandle_;
    wxString project_;
    wxString output_;
};

// The module a render starts for, and how a start that fails after adopting its options is
// undone.
class StartingModule {
public:
    StartingModule(ModuleSession& module, bool madeForShortOptions)
        : module_(module), madeForShortOptions_(madeForShortOptions) {}

    ModuleSession& Session() const { return module_; }

    // Ends whatever the failed start had begun and answers `code`. Options too short to carry an
    // ExportSession's address cannot keep the one made for them, so it goes too.
    ae::Err Abandon(ae::Err code) const {
        AbandonRender(module_);
        if (madeForShortOptions_) {
            module_sessions::Delete(module_, nullptr);
        }
        return code;
    }

private:
    ModuleSession& module_;
    bool madeForShortOptions_;
};

// Opens the module's options and copies them into `renderOptions`, a new cleared handle of the
// render's own, so that both name the same ExportSession (made here when the options hold none);
// the options keep owning it until the new handle is installed in their place. Both stay locked.
// Empty once a failure is reported.
std::optional<StartingModule> AdoptOptions(CallbackOptions& opened, ae::OutSpec spec,
                                           ae::int32 modulePluginId, OwnedHandle& renderOptions) {
    if (const std::optional<ae::Err> stop = opened.Open(spec)) {
        ReportStartFailure(nullptr,
                           *stop != ae::kErrNone
                               ? HostCallFailure("the output module's options", *stop)
                               : wxT("Launch export error : the output module has no options"));
        return std::nullopt;
    }
    const ae::MemorySuite& memory = opened.Memory();
    if (const ae::Err err =
            memory.NewMemHandle(modulePluginId, "InitOutputSpec options", kOptionsHandleSize,
                                ae::kMemFlagClear, renderOptions.Out())) {
        ReportStartFailure(nullptr, HostCallFailure("AEGP_NewMemHandle", err));
        return std::nullopt;
    }
    if (const ae::Err err = renderOptions.Lock()) {
        ReportStartFailure(nullptr, HostCallFailure("AEGP_LockMemHandle", err));
        return std::nullopt;
    }

    LockedOptions& options = opened.Options();
    std::memcpy(renderOptions.Bytes(), options.Bytes(),
                std::min<std::size_t>(options.Size(), kOptionsHandleSize));
    if (ModuleSession* found = options.Session()) {
        return StartingModule(*found, false);
    }
    ModuleSession& made = module_sessions::Create(options.Handle(), renderOptions.Bytes());
    ReadRecordIntoInfo(RecordOf(renderOptions.Bytes()), *made.exportSession->info);
    const bool shortOptions = options.Size() < kOptionsHandleSize;
    if (!shortOptions) {
        module_sessions::WriteSessionPointer(options.Bytes(), made.exportSession.get());
    }
    return StartingModule(made, shortOptions);
}

// Drops what the module's last render left: its pixel buffer and its once-per-render marks.
void ClearLastRender(ModuleSession& module, const ae::MemorySuite& memory) {
    ExportSession& es = *module.exportSession;
    if (void* leftover = std::exchange(es.frameBuffer, nullptr)) {
        memory.FreeMemHandle(static_cast<ae::MemHandle>(leftover));
    }
    es.dialogOpen = false;
    module.videoStarted = false;
    module.videoFailed = false;
    module.pixelBufferMade = false;
    module.failureAnswered = false;
}

// A new host for this render (its construction reads the global settings) and a new
// CompressionSession given After Effects' main window: 0, kErrMissingSuite, or kErrGeneric once
// reported.
ae::Err MakeRenderSession(ModuleSession& module, AeHostSuites& suites) {
    ExportSession& es = *module.exportSession;
    module_sessions::DeleteCompressionSession(module);
    DeleteHost(es.host);
    es.host = std::make_unique<tvxHost>(kHostAfterEffects, true, true);
    tvxHost& host = *es.host;
    if (const ae::Err err = TVXAE_LoadHostInfo(host, suites, false)) {
        if (err == ae::kErrMissingSuite) {
            return err;
        }
        ReportStartFailure(nullptr, HostCallFailure("PF_IsRenderEngine", err));
        return ae::kErrGeneric;
    }
    const ae::UtilitySuite13* utility = suites.Get<ae::UtilitySuite13>();
    if (utility == nullptr) {
        return ae::kErrMissingSuite;
    }
    void* mainWindow = nullptr;
    if (const ae::Err err = utility->GetMainHWND(&mainWindow)) {
        ReportStartFailure(nullptr, HostCallFailure("AEGP_GetMainHWND", err));
        return ae::kErrGeneric;
    }
    host.ReplaceCompressionSession(
        tvx::OwnCompressionSession(std::make_unique<CompressionSession>(mainWindow)));
    host.compressionSession->AttachHost(&host);
    return ae::kErrNone;
}

// The settings record the render uses: the one in its options, or, when that one's checksum does
// not match, the defaults stamped as every record this module writes. The container stays the
// module's own, so the ".mov" module does not render .mp4.
tvxOS TakeRecordOrStampedDefaults(std::uint8_t* renderOptions, ae::int32 modulePluginId) {
    tvxOS record = RecordOf(renderOptions);
    if (ParamsChecksum(record.data() + tvxOS::PayloadOffset, tvxOS::PayloadSize) !=
        record.Get(tvxOS::SlotChecksum)) {
        tvxOS_SetDefaults(record);
        StampModuleRecord(record, ModuleIndexOf(modulePluginId));
        StoreRecord(record, renderOptions);
    }
    return record;
}

// The output spec's facts, the record's settings and the paths into the session, then the
// encoder's launch: 0, kErrMissingSuite, or kErrGeneric once reported.
ae::Err Launch(AeHostSuites& suites, ModuleSession& module, ae::OutSpec spec, const tvxOS& record,
               const RenderPaths& paths) {
    tvxHost& host = *module.exportSession->host;
    CompressionSession& session = *host.compressionSession;
    if (!host.hasUserInterface) {
        // Already held since the session was made: no second acquire.
        const ae::UtilitySuite13* utility = suites.Get<ae::UtilitySuite13>();
        if (utility == nullptr) {
            return ae::kErrMissingSuite;
        }
        if (const ae::Err err = utility->WriteToOSConsole(kHeadlessNotice)) {
            ReportStartFailure(&session, HostCallFailure("AEGP_WriteToOSConsole", err));
            return ae::kErrGeneric;
        }
    }

    if (const ae::Err err = SetupCodecInformation(suites, session, module, spec)) {
        if (err == ae::kErrMissingSuite) {
            return err;
        }
        // Not launched: a render whose output spec could not be read has nothing to encode.
        if (err != ae::kErrGeneric) {
            ReportStartFailure(&session, HostCallFailure("an output-spec query", err));
        }
        return ae::kErrGeneric;
    }

    session.renderItemId = Globals().compItemId;
    wxCodecInfo& settings = *module.renderSettings;
    ReadRecordIntoInfo(record, settings);
    DescribeCodecInfo(&settings);

    wxString fixedProjectPath;
    FixOutputPath(paths.Project(), fixedProjectPath, wxT("."), host.isAfterEffects);
    session.projectPath = fixedProjectPath + wxT("aep");
    session.SetOutputPath(&settings, paths.Output());
    session.outputReady = true;
    if (session.LaunchCodec()) {
        session.LogAndReport(wxT("Launch export error"));
        return ae::kErrGeneric;
    }
    return ae::kErrNone;
}

// Installs the render's options in place of the old ones, which are freed; the paths' handles go
// first. 0, or kErrGeneric once reported.
ae::Err HandOptionsBack(CallbackOptions& opened, ae::OutSpec spec, RenderPaths& paths,
                        OwnedHandle& renderOptions, ModuleSession& module) {
    CompressionSession& session = *module.exportSession->host->compressionSession;
    ae::Err err = paths.FreeHandles();
    if (err == ae::kErrNone) {
        err = opened.Options().Unlock();
    }
    if (err == ae::kErrNone) {
        err = renderOptions.Unlock();
    }
    ae::MemHandle previous = nullptr;
    if (err == ae::kErrNone) {
        err = opened.Io().SetOutSpecOptionsHandle(spec, renderOptions.Get(), &previous);
    }
    if (err != ae::kErrNone) {
        ReportStartFailure(&session, HostCallFailure("the options' hand-over", err));
        return ae::kErrGeneric;
    }
    module_sessions::Transfer(module, renderOptions.Release());
    if (previous != nullptr) {
        if (const ae::Err freed = opened.Memory().FreeMemHandle(previous)) {
            ReportStartFailure(&session, HostCallFailure("AEGP_FreeMemHandle", freed));
            return ae::kErrGeneric;
        }
    }
    return ae::kErrNone;
}

} // namespace

ae::Err TVXAE_SetOutputFile(const ae::BasicData* basic, ae::OutSpec spec, const char16_t*) {
    AeAdapterGlobals& g = Globals();
    g.compDisplayStart = {0, 1};
    AeHostSuites suites(basic ? basic->basicSuite : nullptr);
    const ae::IOOutSuite* io = suites.Get<ae::IOOutSuite>();
    const ae::RenderQueueItemSuite* items = suites.Get<ae::RenderQueueItemSuite>();
    const ae::CompSuite* comps = suites.Get<ae::CompSuite>();
    bool ok = io != nullptr && items != nullptr && comps != nullptr;

    ae::RQItem item = nullptr;
    ae::OutputModule module = nullptr;
    ae::Comp comp = nullptr;
    ok = ok && io->GetOutSpecOutputModule(spec, &item, &module) == ae::kErrNone;
    ok = ok && items->GetCompFromRQItem(item, &comp) == ae::kErrNone;
    // Each field is written only when its call runs; the others keep the last render's values.
    ok = ok && comps->GetCompDisplayStartTime(comp, &g.compDisplayStart) == ae::kErrNone;
    ok = ok && comps->GetCompWorkAreaStart(comp, &g.workAreaStart) == ae::kErrNone;
    ok = ok && comps->GetCompWorkAreaDuration(comp, &g.workAreaDuration) == ae::kErrNone;
    ok = ok && comps->GetCompDisplayDropFrame(comp, &g.dropFrame) == ae::kErrNone;

    g.compItemId = -1;
    if (ok) {
        const ae::ItemSuite* itemSuite = suites.Get<ae::ItemSuite>();
        ae::Item compItem = nullptr;
        ae::int32 id = -1;
        if (itemSuite != nullptr && comps->GetItemFromComp(comp, &compItem) == ae::kErrNone &&
            itemSuite->GetItemID(compItem, &id) == ae::kErrNone) {
            g.compItemId = id;
        }
    }
    // After Effects keeps its own handling of the output file.
    return ae::kErrUseDefault;
}

ae::Err TVXAE_StartAdding(const ae::BasicData* basic, ae::OutSpec spec, ae::int32,
                          ae::int32 modulePluginId) {
    CallbackOptions opened(basic);
    AeHostSuites& suites = opened.Suites();
    const ae::ProjSuite* projects = suites.Get<ae::ProjSuite>();
    if (projects == nullptr || !opened.HasSuites()) {
        return ae::kErrMissingSuite;
    }
    RenderPaths paths(opened.Memory());
    if (const ae::Err err = paths.Read(*projects, opened.Io(), spec)) {
        return err;
    }
    OwnedHandle renderOptions(&opened.Memory());
    const std::optional<StartingModule> starting =
        AdoptOptions(opened, spec, modulePluginId, renderOptions);
    if (!starting) {
        return ae::kErrGeneric;
    }

    // From here a failure also ends what the start has begun.
    ModuleSession& module = starting->Session();
    ClearLastRender(module, opened.Memory());
    if (const ae::Err err = MakeRenderSession(module, suites)) {
        return starting->Abandon(err);
    }
    const tvxOS record = TakeRecordOrStampedDefaults(renderOptions.Bytes(), modulePluginId);
    if (const ae::Err err = Launch(suites, module, spec, record, paths)) {
        return starting->Abandon(err);
    }
    if (const ae::Err err = HandOptionsBack(opened, spec, paths, renderOptions, module)) {
        return starting->Abandon(err);
    }
    module_sessions::MarkRendering(module, spec);
    return ae::kErrNone;
}
