// The exporter's one entry point: every request of the host arrives here as a selector.

#include "premiere/ExporterInstance.h"
#include "premiere/Selectors.h"

#include <cstdio>
#include <exception>

using namespace ppro;

namespace {

// Selectors that work on an instance: without one (the host could not give us its memory)
// there is nothing to work on, and the answer says so instead of touching a null instance.
template <class Rec, class Handler> PrResult WithInstance(void* record, Handler&& handler) {
    if (InstanceOf<Rec>(record) == nullptr) {
        return kResultOutOfMemory;
    }
    return handler(static_cast<Rec*>(record));
}

PrResult Dispatch(int32 selector, StdParms* stdParms, void* record) {
    switch (selector) {
    case kSelStartup:
        return exSDKStartup(stdParms, static_cast<ExporterInfoRec*>(record));
    case kSelShutdown:
        return exSDKShutdown();
    case kSelBeginInstance:
        return exSDKBeginInstance(stdParms, static_cast<InstanceRec*>(record));
    case kSelEndInstance:
        return exSDKEndInstance(stdParms, static_cast<InstanceRec*>(record));
    case kSelGenerateDefaultParams:
        return WithInstance<GenerateDefaultParamRec>(record, exSDKGenerateDefaultParams);
    case kSelPostProcessParams:
        return WithInstance<PostProcessParamsRec>(record, exSDKPostProcessParams);
    case kSelValidateParamChanged:
        return WithInstance<ParamChangedRec>(record, exSDKValidateParamChanged);
    case kSelParamButton:
        return WithInstance<ParamButtonRec>(record, exSDKParamButton);
    case kSelQueryFileExtension:
        return WithInstance<QueryFileExtensionRec>(record, exSDKFileExtension);
    case kSelGetParamSummary:
        return WithInstance<ParamSummaryRec>(record, exSDKGetParamSummary);
    case kSelQueryOutputSettings:
        return WithInstance<QueryOutputSettingsRec>(record, exSDKQueryOutputSettings);
    case kSelExport:
        return WithInstance<ExportRec>(record, exSDKExport);
    case kSelQueryReserved14:
        return kResultNone;
    default:
        return kResultUnsupported;
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) PrResult
xSDKExport(int32 selector, StdParms* stdParms, void* record1, void* /*record2*/) {
    // Nothing may escape into the host: report and answer an error instead.
    try {
        return Dispatch(selector, stdParms, record1);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Tessavox: selector %d failed: %s\n", selector, e.what());
    } catch (...) {
        std::fprintf(stderr, "Tessavox: selector %d failed\n", selector);
    }
    return kResultExportFailed;
}
