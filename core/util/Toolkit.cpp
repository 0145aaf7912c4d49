/*
 * Starts and stops the toolkit on demand. InitToolkit creates a plain application when none runs
 * and can initialise and name it, and ShutdownToolkit ends it, so the two pair around each use.
 */
#include "core/util/Toolkit.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

namespace {

wxAppConsole* CreatePlainApp() {
    return new wxApp;
}

} // namespace

bool InitToolkit(bool allowRestart, bool cleanUpFirst, bool initialiseApp) {
    if (wxTheApp != nullptr) {
        if (!allowRestart)
            return false;
        if (cleanUpFirst)
            ShutdownToolkit();
    }
    if (wxTheApp == nullptr) {
        // A factory set earlier is kept; the plain one goes in only when none is set.
        if (wxApp::GetInitializerFunction() == nullptr)
            wxApp::SetInitializerFunction(CreatePlainApp);
        int argc = 0;
        wxChar* argv[] = {nullptr};
        if (!wxEntryStart(argc, argv))
            return false;
    }
    if (wxTheApp != nullptr && initialiseApp) {
        // If initialisation fails, the names stay unset, yet the call still returns true.
        if (wxTheApp->CallOnInit()) {
            wxTheApp->SetAppName("Tessavox");
            wxTheApp->SetVendorName("Orvalen");
            wxStandardPaths::Get().UseAppInfo(wxStandardPaths::AppInfo_VendorName |
                                              wxStandardPaths::AppInfo_AppName);
        }
    }
    return true;
}

bool ShutdownToolkit() {
    if (wxTheApp != nullptr) {
        // EnableLogging returns the previous state, which is restored after cleanup, so teardown
        // stays quiet.
        const bool logging = wxLog::EnableLogging(false);
        wxTheApp->OnExit();
        wxEntryCleanup();
        wxLog::EnableLogging(logging);
    }
    return true;
}
