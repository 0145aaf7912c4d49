// The User Guide page: the web view that shows the on-line guide and keeps foreign addresses
// out of it.

#include "core/host/tvxHost.h"
#include "core/util/OpenWebAddress.h"
#include "ui/shell/ovPopup.h"
#include "ui/web/GuideNavigationFilter.h"

#include <wx/webview.h>

void ovPopup::CreateGuideWebView() {
    // The Edge backend exists only on Windows; here the toolkit's default is WebKit2GTK. The
    // browser emulation level of the Internet Explorer engine has no counterpart here.
    const char* backend = wxWebView::IsBackendAvailable(wxWebViewBackendEdge)
                              ? wxWebViewBackendEdge
                              : wxWebViewBackendDefault;
    webView = wxWebView::New(mainPanel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, backend, 0,
                             "wxWebView");
    // Without a web view the guide page stays empty; ShowPage treats it as absent.
    if (webView == nullptr)
        return;
    webView->SetWindowStyleFlag((webView->GetWindowStyleFlag() & ~wxBORDER_MASK) | wxBORDER_NONE);
    webView->Hide();
    webView->LoadURL(wxString::FromUTF8(host->userGuideUrl));
    webView->Bind(wxEVT_WEBVIEW_NAVIGATING, &ovPopup::OnNavigating, this);
    webView->Bind(wxEVT_WEBVIEW_LOADED, &ovPopup::OnWebViewLoaded, this);
}

void ovPopup::OnNavigating(wxWebViewEvent& event) {
    const std::string address = event.GetURL().utf8_string();
    if (tvx::GuideKeepsAddress(host->userGuideUrl, address))
        return;
    event.Veto();
    OpenWebAddress(address);
}

void ovPopup::OnWebViewLoaded(wxWebViewEvent&) {}
