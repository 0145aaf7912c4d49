#pragma once
// The toolkit's web view lives in a library of its own that brings the web engine with it
// (WebKit2GTK and its JavaScript engine: most of what loading a plug-in would cost, and a thread
// started as it loads). Hosts load every plug-in when they start and a render never shows a web
// page, so the plug-ins do not link that library: it is loaded here the first time a web view is
// made, and stays. As it loads, its classes enter the toolkit's run-time class table, by which
// the web view is made; its event types are read from the loaded library.

#include <string>
#include <wx/event.h>
#include <wx/webview.h>

namespace tvx {

// The web view's event types, numbered by the loaded library.
struct WebViewEventTypes {
    wxEventTypeTag<wxWebViewEvent> navigating;
    wxEventTypeTag<wxWebViewEvent> loaded;
};

// A web view created as a child of `parent`, showing nothing yet; the first call loads the web
// view's library. Null, with the reason in `error`, when the library or the view cannot be made
// (a failed load is not tried again).
wxWebView* NewWebView(wxWindow* parent, std::string& error);

// The loaded library's event types; null until NewWebView has loaded it.
const WebViewEventTypes* LoadedWebViewEventTypes();

} // namespace tvx
