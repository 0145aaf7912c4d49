// Start-up registration and the life of an exporter instance.

#include "core/util/Toolkit.h"
#include "core/util/Utf16Buffer.h"
#include "premiere/ExportInfos.h"
#include "premiere/ExporterInstance.h"
#include "premiere/HostApp.h"
#include "premiere/Selectors.h"

#include <new>

using namespace ppro;

namespace {

const BasicSuite* BasicSuiteOf(const StdParms* stdParms) {
    return stdParms != nullptr && stdParms->GetBasicSuite != nullptr ? stdParms->GetBasicSuite()
                                                                     : nullptr;
}

// Hosts from version 28 on, and After Effects, are not served: the exporter stays unlisted.
constexpr double kFirstUnsupportedVersion = 28.0;

void WriteRegistration(ExporterInfoRec& info) {
    info.fileType = FourCC('S', 'D', 'K', '_');
    tvx::CopyToUtf16Buffer(u"Tessavox", info.fileTypeName, kTextChars);
    tvx::CopyToUtf16Buffer(u"mov", info.defaultExtension, kTextChars);
    info.classID = FourCC('T', 'V', 'X', 'P');
    info.exportReqIndex = 0;
    info.wantsNoProgressBar = 0;
    info.hideInUI = 0;
    info.doesNotSupportAudioOnly = 1;
    info.canExportVideo = 1;
    info.canExportAudio = 1;
    info.interfaceVersionUsed = 10;
    info.canConformToMatchParams = 1;
    info.canEmbedCaptions = 0;
}

void WriteNotSupported(ExporterInfoRec& info) {
    tvx::CopyToUtf16Buffer(u"Tessavox [Not Supported]", info.fileTypeName, kTextChars);
    info.hideInUI = 1;
}

} // namespace

PrResult exSDKStartup(StdParms* stdParms, ExporterInfoRec* info) {
    if (info == nullptr) {
        return kResultNone;
    }
    if (const BasicSuite* basic = BasicSuiteOf(stdParms)) {
        const AppInfoSuite* appInfo = nullptr;
        AcquireHostSuite(*basic, appInfo);
        if (appInfo != nullptr) {
            g_lastHostAppKind = GetHostAppKind(appInfo);
            const double version = GetHostAppVersion(appInfo);
            ReleaseHostSuite(*basic, appInfo);
            if (version >= kFirstUnsupportedVersion || g_lastHostAppKind == kHostAfterEffects) {
                WriteNotSupported(*info);
                return kResultNone;
            }
        }
    }
    WriteRegistration(*info);
    return kResultNone;
}

PrResult exSDKShutdown() {
    return kResultNone;
}

PrResult exSDKBeginInstance(StdParms* stdParms, InstanceRec* rec) {
    const BasicSuite* basic = BasicSuiteOf(stdParms);
    if (basic == nullptr || rec == nullptr) {
        return kResultMissingSuite;
    }
    rec->privateData = nullptr;
    const MemoryManagerSuite* memory = nullptr;
    AcquireHostSuite(*basic, memory);
    void* block = memory != nullptr ? memory->NewPtrClear(sizeof(ExporterInstance)) : nullptr;
    if (block == nullptr) {
        // Without its instance no later selector could work: say so now rather than hand the
        // host an empty instance.
        if (memory != nullptr) {
            ReleaseHostSuite(*basic, memory);
        }
        return kResultOutOfMemory;
    }
    auto* instance = new (block) ExporterInstance();
    instance->exporterID = rec->exporterID;
    instance->basicSuite = basic;
    instance->suites.memory = memory;
    ForEachNonMemorySuite(instance->suites,
                          [basic](auto& field) { AcquireHostSuite(*basic, field); });
    rec->privateData = instance;
    return kResultNone;
}

PrResult exSDKEndInstance(StdParms* stdParms, InstanceRec* rec) {
    auto* instance = rec != nullptr ? static_cast<ExporterInstance*>(rec->privateData) : nullptr;
    if (instance == nullptr) {
        return kResultNone;
    }
    g_lastHostAppKind = GetHostAppKind(*instance);
    FreeExportInfos(*instance);
    // The settings dialog shuts the toolkit down itself; this is a safeguard, left out in After
    // Effects, where the toolkit of the process is not the exporter's alone.
    if (g_lastHostAppKind != kHostAfterEffects) {
        ShutdownToolkit();
    }
    // A host that ends the instance without a basic suite still gets its suites and memory back:
    // the basic suite the instance was begun with serves for the releases.
    const BasicSuite* basic = BasicSuiteOf(stdParms);
    if (basic == nullptr) {
        basic = instance->basicSuite;
    }
    PrResult result = kResultNone;
    if (basic != nullptr) {
        ForEachNonMemorySuite(instance->suites, [basic, &result](auto& field) {
            if (field != nullptr) {
                result = ReleaseHostSuite(*basic, field);
            }
        });
    }
    // The block came from the memory suite, so an instance always holds one; without it there
    // would be nothing to free the block with.
    const MemoryManagerSuite* memory = instance->suites.memory;
    if (memory == nullptr) {
        return result;
    }
    instance->~ExporterInstance();
    memory->PrDisposePtr(instance);
    rec->privateData = nullptr;
    return basic != nullptr ? ReleaseHostSuite(*basic, memory) : result;
}
