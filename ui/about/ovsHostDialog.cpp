/*
 * Builds an about page on a wxPanel: an optional logo decoded from PNG bytes held by the host, a
 * version line in a font 1.4 times larger, and a read-only rich text with the product link, one
 * line per credit with its link, and the maker's three links. Only pageMode 0 builds this content;
 * any other mode leaves an empty themed panel. Clicks on links in the text reach
 * OnAboutUrlClicked, which opens the address and lets the event go on.
 */
#include "ui/about/ovsHostDialog.h"

#include "core/host/tvxHost.h"
#include "core/util/OpenWebAddress.h"
#include "ui/shell/MakerLinks.h"

#include <cmath>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

namespace {

// Read-only, multi-line, borderless, centred, with automatic link detection and a horizontal
// scroll bar but no vertical one.
constexpr long kAboutTextStyle = wxHSCROLL | wxBORDER_NONE | wxTE_AUTO_URL | wxTE_CENTRE |
                                 wxRE_MULTILINE | wxRE_READONLY | wxTE_NO_VSCROLL;
// Pins the combined flags to one value, so changing any of them fails the build.
static_assert(kAboutTextStyle == 0x40201132);

// Null or empty data gives a null bitmap. The PNG handler is registered on first use if it is
// missing.
wxBitmap DecodeLogo(const unsigned char* data, size_t size) {
    if (data == nullptr || size == 0)
        return wxNullBitmap;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream stream(data, size);
    wxImage image;
    {
        // Bytes that are no PNG simply mean no logo; the decoder's complaint is not the user's.
        wxLogNull quiet;
        if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG))
            return wxNullBitmap;
    }
    return wxBitmap(image);
}

} // namespace

ovsHostDialog::ovsHostDialog(tvxHost* hostObject, wxWindow* parent, int pageMode, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
              "panel"),
      host(hostObject), parentWindow(parent), mode(pageMode) {
    // The panel is themed in its constructor, so every page is styled whether or not its content
    // is built.
    host->ApplyThemeToControl(this);
    if (mode == 0)
        BuildAboutPage();
}

// The underline wraps the URL style, so the label is drawn as a link. The End calls close the
// styles in the reverse order of the Begin calls.
void ovsHostDialog::WriteLink(const wxString& label, const wxString& address) {
    text->BeginUnderline();
    text->BeginURL(address);
    text->WriteText(label);
    text->EndURL();
    text->EndUnderline();
}

void ovsHostDialog::BuildAboutPage() {
    mainSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(mainSizer);

    // The logo is added only when decoding succeeds. Otherwise the sizer starts with the version
    // line.
    const wxBitmap bitmap = DecodeLogo(host->logoData, host->logoSize);
    if (bitmap.IsOk()) {
        logo = new wxStaticBitmap(this, wxID_ANY, bitmap, wxDefaultPosition, wxDefaultSize, 0,
                                  "staticBitmap");
        // Vertical centring means nothing in a vertical box.
        mainSizer->Add(logo, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 8);
    }

    const wxString version =
        "Version " + host->versionText + wxString::Format(" (Build %d)", host->buildNumber);
    versionLine = new wxStaticText(this, wxID_ANY, version, wxDefaultPosition, wxDefaultSize,
                                   wxALIGN_CENTRE_HORIZONTAL, "staticText");
    wxFont font = versionLine->GetFont();
    // The width and height are scaled and rounded separately. For example, a 10 by 13 px font
    // becomes 14 by 18, since 13 × 1.4 = 18.2 rounds to 18.
    const wxSize pixels = font.GetPixelSize();
    const wxSize enlarged(static_cast<int>(std::lround(pixels.x * 1.4)),
                          static_cast<int>(std::lround(pixels.y * 1.4)));
    font.SetPixelSize(enlarged);
    versionLine->SetFont(font);
    mainSizer->Add(versionLine, 0, wxEXPAND | wxALL, 8);

    // The text is 12 enlarged lines tall, so an 18 px line gives 216 px, and its width is left to
    // the sizer.
    text = new wxRichTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                              wxSize(wxDefaultCoord, 12 * enlarged.y), kAboutTextStyle,
                              wxDefaultValidator, "text");
    text->SetBackgroundColour(host->GetThemeColour(ovsHost::kBackgroundColour));
    text->BeginAlignment(wxTEXT_ALIGNMENT_CENTRE);
    text->BeginTextColour(host->GetThemeColour(ovsHost::kTextColour));
    text->WriteText("More Infos on : ");
    WriteLink(host->productUrl, host->productUrl);
    text->WriteText("\n\nUsing :");
    // Each credit starts a new line as "name : " followed by its link. The name, label and address
    // are converted from UTF-8.
    for (const CreditEntry& credit : host->credits) {
        text->WriteText("\n" + wxString::FromUTF8(credit.name) + " : ");
        WriteLink(wxString::FromUTF8(credit.linkLabel), wxString::FromUTF8(credit.linkAddress));
    }
    // A paragraph break written after a link's style ends counts once however many are in one
    // write: one break per write keeps the empty line.
    text->WriteText("\n");
    text->WriteText("\n");
    WriteLink("WWW", tvx::kMakerSiteUrl);
    text->WriteText(" | ");
    WriteLink("Facebook", tvx::kMakerFacebookUrl);
    text->WriteText(" | ");
    WriteLink("Twitter", tvx::kMakerTwitterUrl);
    text->WriteText("\n");
    // The colour and alignment end in the reverse order of the Begin calls.
    text->EndTextColour();
    text->EndAlignment();
    // The handler is bound after the text is written, so only user clicks reach it.
    text->Bind(wxEVT_TEXT_URL, &ovsHostDialog::OnAboutUrlClicked, this);
    mainSizer->Add(text, 1, wxEXPAND, 0);
    // The theme is applied last, after the explicit background and text colour were set.
    host->ApplyThemeToControl(text);
}

void ovsHostDialog::OnAboutUrlClicked(wxTextUrlEvent& event) {
    // The clicked link's address arrives as the event string and is passed on as UTF-8. Skip lets
    // other handlers see the event too.
    OpenWebAddress(event.GetString().utf8_string());
    event.Skip();
}
