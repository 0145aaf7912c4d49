#include "premiere/HostApp.h"

#include "premiere/ExporterInstance.h"

int g_lastHostAppKind = 0;

int HostKindOfAppCode(ppro::uint32 appCode) {
    switch (appCode) {
    case ppro::kAppMediaEncoder:
        return 3;
    case ppro::kAppPremierePro:
    case ppro::kAppPremiereElements:
        return 2;
    case ppro::kAppAfterEffects:
        return 1;
    default:
        return 0;
    }
}

int GetHostAppKind(const ppro::AppInfoSuite* appInfo) {
    if (appInfo == nullptr) {
        return 0;
    }
    ppro::uint32 code = 0;
    if (appInfo->GetAppInfo(ppro::kAppInfoApplicationCode, &code) != ppro::kResultNone) {
        return 0;
    }
    return HostKindOfAppCode(code);
}

int GetHostAppKind(const ExporterInstance& instance) {
    return GetHostAppKind(instance.suites.appInfo);
}

double GetHostAppVersion(const ppro::AppInfoSuite* appInfo) {
    // A host that does not answer leaves version 0, never whatever the words held.
    ppro::uint32 version[3] = {0, 0, 0};
    if (appInfo == nullptr ||
        appInfo->GetAppInfo(ppro::kAppInfoVersion, version) != ppro::kResultNone) {
        return 0.0;
    }
    return version[0] + version[1] / 100.0 + version[2] / 10000.0;
}
