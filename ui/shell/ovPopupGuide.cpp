// The User Guide page: the web view that shows the on-line guide and keeps foreign addresses
// out of it.

#include "core/host/tvxHost.h"
#include "core/util/OpenWebAddress.h"
#include "ui/shell/ovPopup.h"
#include "ui/web/GuideNavigationFilter.h"
#include "ui/web/WebViewLoader.h"

#include <cstdio>
#include <wx/webview.h>

void ovPopup::ShowGuide(bool shown) {
    if (shown && !guideViewTried) {
        CreateGuideWebView();
    } else if (shown && webView != nullptr) {
        // Back on the guide after links inside it: the guide's own address again.
        const wxString guideUrl = wxString::FromUTF8(host->userGuideUrl);
        if (webView->GetCurrentURL() != guideUrl)
            webView->LoadURL(guideUrl);
    }
    guidePage->Show(shown);
    if (webView != nullptr)
        webView->Show(shown);
}

void ovPopup::CreateGuideWebView() {
    guideViewTried = true;
    // Here the toolkit's web view is WebKit2GTK; the Internet Explorer engine's browser
    // emulation level has no counterpart.
    std::string error;
    webView = tvx::NewWebView(guidePage, error);
    // Without a web view the guide page stays empty.
    if (webView == nullptr) {
        std::fprintf(stderr, "Tessavox: the User Guide cannot be shown: %s\n", error.c_str());
        return;
    }
    webView->SetWindowStyleFlag((webView->GetWindowStyleFlag() & ~wxBORDER_MASK) | wxBORDER_NONE);
    guidePage->GetSizer()->Add(webView, 1, wxEXPAND, 0);
    const tvx::WebViewEventTypes& events = *tvx::LoadedWebViewEventTypes();
    webView->Bind(events.navigating, &ovPopup::OnNavigating, this);
    webView->Bind(events.loaded, &ovPopup::OnWebViewLoaded, this);
    webView->LoadURL(wxString::FromUTF8(host->userGuideUrl));
}

void ovPopup::OnNavigating(wxWebViewEvent& event) {
    const std::string address = event.GetURL().utf8_string();
    if (tvx::GuideKeepsAddress(host->userGuideUrl, address))
        return;
    event.Veto();
    OpenWebAddress(address);
}

void ovPopup::OnWebViewLoaded(wxWebViewEvent&) {}
