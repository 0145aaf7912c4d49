#include "ui/web/WebViewLoader.h"

#include "platform/LoadedLibrary.h"

#include <optional>

namespace tvx {
namespace {

// Set by the build from the toolkit it links; the library's own name, looked up as the system
// looks up linked libraries.
constexpr const char* kWebViewLibrary = TVX_WX_WEBVIEW_LIBRARY;
// The toolkit's web view on this platform (its default backend) and the class it derives from.
constexpr const wxChar* kWebViewClass = wxT("wxWebViewWebKit");
constexpr const wxChar* kWebViewBaseClass = wxT("wxWebView");

struct LoadedWebView {
    std::optional<WebViewEventTypes> eventTypes;
    std::string failure;
};

const wxEventTypeTag<wxWebViewEvent>* EventType(const LoadedLibrary& library, const char* name) {
    return static_cast<const wxEventTypeTag<wxWebViewEvent>*>(library.Symbol(name));
}

LoadedWebView LoadWebViewLibrary() {
    LoadedWebView loaded;
    LoadedLibrary library;
    // Resident: the engine's thread and the classes it registered with the toolkit outlive this
    // owner, and the library may already be linked into the process.
    if (!library.OpenResident(kWebViewLibrary, loaded.failure)) {
        loaded.failure =
            "cannot load the web view " + std::string(kWebViewLibrary) + ": " + loaded.failure;
        return loaded;
    }
    const auto* navigating = EventType(library, "wxEVT_WEBVIEW_NAVIGATING");
    const auto* loadedEvent = EventType(library, "wxEVT_WEBVIEW_LOADED");
    if (navigating == nullptr || loadedEvent == nullptr) {
        loaded.failure = TVX_WX_WEBVIEW_LIBRARY " has no web view events";
        return loaded;
    }
    loaded.eventTypes.emplace(WebViewEventTypes{*navigating, *loadedEvent});
    return loaded;
}

const LoadedWebView& WebViewLibrary() {
    // Windows are made on the toolkit's main thread only: no lock needed.
    static const LoadedWebView loaded = LoadWebViewLibrary();
    return loaded;
}

} // namespace

wxWebView* NewWebView(wxWindow* parent, std::string& error) {
    const LoadedWebView& library = WebViewLibrary();
    if (!library.eventTypes) {
        error = library.failure;
        return nullptr;
    }
    const wxClassInfo* viewClass = wxClassInfo::FindClass(kWebViewClass);
    const wxClassInfo* baseClass = wxClassInfo::FindClass(kWebViewBaseClass);
    if (viewClass == nullptr || baseClass == nullptr || !viewClass->IsKindOf(baseClass)) {
        error = TVX_WX_WEBVIEW_LIBRARY " registered no web view";
        return nullptr;
    }
    wxObject* object = viewClass->CreateObject();
    if (object == nullptr) {
        error = "the web view cannot be made";
        return nullptr;
    }
    // Checked above through the class table: the object is a wxWebView.
    auto* view = static_cast<wxWebView*>(object);
    if (!view->Create(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0,
                      wxASCII_STR("wxWebView"))) {
        delete object;
        error = "the web view cannot be created";
        return nullptr;
    }
    return view;
}

const WebViewEventTypes* LoadedWebViewEventTypes() {
    const LoadedWebView& library = WebViewLibrary();
    return library.eventTypes ? &*library.eventTypes : nullptr;
}

} // namespace tvx
