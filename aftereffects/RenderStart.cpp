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

// A locked UTF-16 text handle handed over by the host, read within its size.
ae::Err ReadTextHandle(const ae::MemorySuite& memory, OwnedHandle& handle, wxString& text) {
    text.clear();
    if (!handle) {
        return ae::kErrNone;
    }
    ae::uint32 size = 0;
    if (const ae::Err err = memory.GetMemHandleSize(handle.Get(), &size)) {
        return err;
    }
    if (const ae::Err err = handle.Lock()) {
        return err;
    }
    text = ReadUtf16Handle(static_cast<const char16_t*>(handle.Pointer()), size / sizeof(char16_t));
    return ae::kErrNone;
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
    const ae::MemorySuite* memory = &opened.Memory();
    const ae::IOOutSuite* io = &opened.Io();

    // Steps whose failure leaves the options as they were.
    OwnedHandle projectPath(memory);
    OwnedHandle outputPath(memory);
    ae::Project project = nullptr;
    if (const ae::Err err = projects->GetProjectByIndex(0, &project)) {
        ReportStartFailure(nullptr, HostCallFailure("AEGP_GetProjectByIndex", err));
        return ae::kErrGeneric;
    }
    if (const ae::Err err = projects->GetProjectPath(project, projectPath.Out())) {
        ReportStartFailure(nullptr, HostCallFailure("AEGP_GetProjectPath", err));
        return ae::kErrGeneric;
    }
    wxString projectPathText;
    if (const ae::Err err = ReadTextHandle(*memory, projectPath, projectPathText)) {
        ReportStartFailure(nullptr, HostCallFailure("the project path's handle", err));
        return ae::kErrGeneric;
    }
    ae::uint8 fileReserved = 0;
    if (const ae::Err err = io->GetOutSpecFilePath(spec, outputPath.Out(), &fileReserved)) {
        ReportStartFailure(nullptr, HostCallFailure("AEGP_GetOutSpecFilePath", err));
        return ae::kErrGeneric;
    }
    wxString outputPathText;
    if (const ae::Err err = ReadTextHandle(*memory, outputPath, outputPathText)) {
        ReportStartFailure(nullptr, HostCallFailure("the output path's handle", err));
        return ae::kErrGeneric;
    }

    if (const std::optional<ae::Err> stop = opened.Open(spec)) {
        ReportStartFailure(nullptr,
                           *stop != ae::kErrNone
                               ? HostCallFailure("the output module's options", *stop)
                               : wxT("Launch export error : the output module has no options"));
        return ae::kErrGeneric;
    }
    LockedOptions& options = opened.Options();
    OwnedHandle renderOptions(memory);
    if (const ae::Err err =
            memory->NewMemHandle(modulePluginId, "InitOutputSpec options", kOptionsHandleSize,
                                 ae::kMemFlagClear, renderOptions.Out())) {
        ReportStartFailure(nullptr, HostCallFailure("AEGP_NewMemHandle", err));
        return ae::kErrGeneric;
    }
    if (const ae::Err err = renderOptions.Lock()) {
        ReportStartFailure(nullptr, HostCallFailure("AEGP_LockMemHandle", err));
        return ae::kErrGeneric;
    }

    // Both handles name the same ExportSession; the options keep owning it until the new handle
    // is installed in their place.
    std::memcpy(renderOptions.Bytes(), options.Bytes(),
                std::min<std::size_t>(options.Size(), kOptionsHandleSize));
    ModuleSession* found = options.Session();
    // Options too short to carry an ExportSession's address cannot keep one made here.
    const bool orphanOnFailure = found == nullptr && options.Size() < kOptionsHandleSize;
    if (found == nullptr) {
        found = &module_sessions::Create(options.Handle(), renderOptions.Bytes());
        ReadRecordIntoInfo(RecordOf(renderOptions.Bytes()), *found->exportSession->info);
        if (options.Size() >= kOptionsHandleSize) {
            module_sessions::WriteSessionPointer(options.Bytes(), found->exportSession.get());
        }
    }
    ModuleSession& module = *found;
    ExportSession& es = *module.exportSession;
    auto fail = [&](ae::Err code) {
        AbandonRender(module);
        if (orphanOnFailure) {
            module_sessions::Delete(module, nullptr);
        }
        return code;
    };
    if (void* leftover = std::exchange(es.frameBuffer, nullptr)) {
        memory->FreeMemHandle(static_cast<ae::MemHandle>(leftover));
    }
    es.dialogOpen = false;
    module.videoStarted = false;
    module.videoFailed = false;
    module.pixelBufferMade = false;
    module.failureAnswered = false;

    // A new host for this render; its construction reads the global settings.
    module_sessions::DeleteCompressionSession(module);
    DeleteHost(es.host);
    es.host = std::make_unique<tvxHost>(kHostAfterEffects, true, true);
    tvxHost& host = *es.host;
    if (const ae::Err err = TVXAE_LoadHostInfo(host, suites, false)) {
        if (err == ae::kErrMissingSuite) {
            return fail(err);
        }
        ReportStartFailure(nullptr, HostCallFailure("PF_IsRenderEngine", err));
        return fail(ae::kErrGeneric);
    }
    const ae::UtilitySuite13* utility = suites.Get<ae::UtilitySuite13>();
    if (utility == nullptr) {
        return fail(ae::kErrMissingSuite);
    }
    void* mainWindow = nullptr;
    if (const ae::Err err = utility->GetMainHWND(&mainWindow)) {
        ReportStartFailure(nullptr, HostCallFailure("AEGP_GetMainHWND", err));
        return fail(ae::kErrGeneric);
    }
    host.ReplaceCompressionSession(
        tvx::OwnCompressionSession(std::make_unique<CompressionSession>(mainWindow)));
    CompressionSession& session = *host.compressionSession;
    session.AttachHost(&host);

    tvxOS record = RecordOf(renderOptions.Bytes());
    if (ParamsChecksum(record.data() + tvxOS::PayloadOffset, tvxOS::PayloadSize) !=
        record.Get(tvxOS::SlotChecksum)) {
        // The defaults, stamped as every record this module writes; the container stays the
        // module's own, so the ".mov" module does not render .mp4.
        tvxOS_SetDefaults(record);
        StampModuleRecord(record, ModuleIndexOf(modulePluginId));
        StoreRecord(record, renderOptions.Bytes());
    }

    if (!host.hasUserInterface) {
        if (const ae::Err err = utility->WriteToOSConsole(kHeadlessNotice)) {
            ReportStartFailure(&session, HostCallFailure("AEGP_WriteToOSConsole", err));
            return fail(ae::kErrGeneric);
        }
    }

    if (const ae::Err err = SetupCodecInformation(suites, session, module, spec)) {
        if (err == ae::kErrMissingSuite) {
            return fail(err);
        }
        // Not launched: a render whose output spec could not be read has nothing to encode.
        if (err != ae::kErrGeneric) {
            ReportStartFailure(&session, HostCallFailure("an output-spec query", err));
        }
        return fail(ae::kErrGeneric);
    }

    session.renderItemId = Globals().compItemId;
    wxCodecInfo& settings = *module.renderSettings;
    ReadRecordIntoInfo(record, settings);
    DescribeCodecInfo(&settings);

    wxString fixedProjectPath;
    FixOutputPath(projectPathText, fixedProjectPath, wxT("."), host.isAfterEffects);
    session.projectPath = fixedProjectPath + wxT("aep");
    session.SetOutputPath(&settings, outputPathText);
    session.outputReady = true;
    if (session.LaunchCodec()) {
        session.LogAndReport(wxT("Launch export error"));
        return fail(ae::kErrGeneric);
    }

    // Hand the render's options to the host in place of the old ones.
    ae::Err err = outputPath.Free();
    if (err == ae::kErrNone) {
        err = projectPath.Free();
    }
    if (err == ae::kErrNone) {
        err = options.Unlock();
    }
    if (err == ae::kErrNone) {
        err = renderOptions.Unlock();
    }
    ae::MemHandle previous = nullptr;
    if (err == ae::kErrNone) {
        err = io->SetOutSpecOptionsHandle(spec, renderOptions.Get(), &previous);
    }
    if (err != ae::kErrNone) {
        ReportStartFailure(&session, HostCallFailure("the options' hand-over", err));
        return fail(ae::kErrGeneric);
    }
    module_sessions::Transfer(module, renderOptions.Release());
    if (previous != nullptr) {
        if (const ae::Err freed = memory->FreeMemHandle(previous)) {
            ReportStartFailure(&session, HostCallFailure("AEGP_FreeMemHandle", freed));
            return fail(ae::kErrGeneric);
        }
    }
    return ae::kErrNone;
}
