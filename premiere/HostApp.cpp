/*
 * Maps the host's application code, read through the App Info suite, to a HostKind, and reads the
 * host's version as one number. Both fall back to none or 0 when there is no suite or the host
 * refuses.
 */
#include "premiere/HostApp.h"

#include "premiere/ExporterInstance.h"

HostKind g_lastHostAppKind = kHostNone;

HostKind HostKindOfAppCode(ppro::uint32 appCode) {
    switch (appCode) {
    case ppro::kAppMediaEncoder:
        return kHostMediaEncoder;
    case ppro::kAppPremierePro:
    // Premiere Elements is given Premiere Pro's kind.
    case ppro::kAppPremiereElements:
        return kHostPremierePro;
    case ppro::kAppAfterEffects:
        return kHostAfterEffects;
    default:
        return kHostNone;
    }
}

HostKind GetHostAppKind(const ppro::AppInfoSuite* appInfo) {
    if (appInfo == nullptr) {
        return kHostNone;
    }
    ppro::uint32 code = 0;
    if (appInfo->GetAppInfo(ppro::kAppInfoApplicationCode, &code) != ppro::kResultNone) {
        return kHostNone;
    }
    return HostKindOfAppCode(code);
}

HostKind GetHostAppKind(const ExporterInstance& instance) {
    return GetHostAppKind(instance.suites.appInfo);
}

double GetHostAppVersion(const ppro::AppInfoSuite* appInfo) {
    // A host that does not answer leaves version 0, never whatever the words held.
    ppro::uint32 version[3] = {0, 0, 0};
    if (appInfo == nullptr ||
        appInfo->GetAppInfo(ppro::kAppInfoVersion, version) != ppro::kResultNone) {
        return 0.0;
    }
    // Each part is scaled on its own, so 24.2.15 gives 24 + 0.02 + 0.0015 = 24.0215.
    return version[0] + version[1] / 100.0 + version[2] / 10000.0;
}
