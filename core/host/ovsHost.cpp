/*
 * Fills in how a deliverable describes itself. The constructor records the module folder, clears
 * the product identity, clamps the host kind and adds the toolkit credit. InitHostInfo then
 * derives the host flags, the host name and the default palette from that kind. Palette colours
 * are stored flat as RGB triples, read and written by index with range checks, and applied to
 * controls or their direct children. The per-user folders build on the user configuration folder,
 * and the popup sizing arithmetic is kept in tvx::FitPopupSize.
 */
#include "core/host/ovsHost.h"

#include "core/host/DebugLogger.h"
#include "core/model/CodecTables.h"
#include "platform/ModulePath.h"
#include "platform/UserFolders.h"

#include <filesystem>
#include <system_error>
#include <wx/sizer.h>
#include <wx/window.h>

namespace {

// One default palette entry: the colour index and its red, green and blue bytes.
struct PaletteDefault {
    size_t index;
    std::uint8_t r, g, b;
};

// Colours 9, 10, 12 and 14 have no default: the adapters and the dialog shell set those they use.
constexpr PaletteDefault kPaletteDefaults[] = {
    {0, 42, 42, 42},   {1, 155, 155, 155},  {2, 11, 11, 11}, {3, 149, 149, 149},
    {4, 47, 146, 211}, {5, 16, 192, 32},    {6, 41, 41, 41}, {7, 51, 51, 51},
    {8, 26, 26, 26},   {11, 255, 255, 255}, {13, 56, 16, 8},
};

constexpr int kPopupMargin = 32;
constexpr int kPopupCap = 1024;

// An empty function whose address lies inside this module, so ModuleFilePath can find the file
// that holds this code.
void ModuleAnchor() {}

} // namespace

ovsHost::ovsHost(std::int32_t kind_) {
    moduleFolder = GetDylibParentFolderPath();
    // During construction a virtual call reaches only this base version anyway; the qualification
    // makes that explicit.
    ovsHost::SetProductInfo();
    // A kind outside HostNames, such as -1 or HostNames.size(), becomes 0.
    kind = (kind_ >= 0 && kind_ < static_cast<std::int32_t>(HostNames.size())) ? kind_ : 0;
    credits.push_back({"wxWidgets", "www.wxwidgets.org", "https://www.wxwidgets.org/"});
}

ovsHost::~ovsHost() = default;

void ovsHost::SetProductInfo() {
    buildNumber = -1;
    productName.clear();
    versionText.clear();
    extraDialogHeight = 0;
}

void ovsHost::InitHostInfo() {
    isAfterEffects = false;
    isPremierePro = false;
    isPremiereFamily = false;
    isOtherHost = false;
    hasUserInterface = true;
    // Premiere Pro sets both isPremierePro and isPremiereFamily, Media Encoder sets only the
    // family flag, and any other kind sets isOtherHost.
    switch (kind) {
    case kHostAfterEffects:
        isAfterEffects = true;
        break;
    case kHostPremierePro:
        isPremierePro = true;
        isPremiereFamily = true;
        break;
    case kHostMediaEncoder:
        isPremiereFamily = true;
        break;
    default:
        isOtherHost = true;
        break;
    }
    // kind is a public field and may have changed since construction, so it is checked again
    // before indexing HostNames.
    const bool known = kind >= 0 && kind < static_cast<std::int32_t>(HostNames.size());
    hostName = wxString::FromUTF8(HostNames[known ? static_cast<size_t>(kind) : 0]);
    themed = true;
    // Each entry writes the triple at 3 * index; for example, index 4 sets bytes 12, 13 and 14 to
    // 47, 146 and 211. Colours with no entry keep their current values.
    for (const PaletteDefault& colour : kPaletteDefaults) {
        palette[3 * colour.index] = colour.r;
        palette[3 * colour.index + 1] = colour.g;
        palette[3 * colour.index + 2] = colour.b;
    }
    compactLayout = true;
}

void ovsHost::MakeWindowTitle() {
    windowTitle = productName + " " + versionText + " for " + hostName;
}

wxString ovsHost::GetSettingsFolder() const {
    if (userFolder.empty())
        return {};
    return userFolder + productName + "/";
}

void ovsHost::InitUserFolder() {
    const std::string base = tvx::UserConfigFolder();
    if (base.empty()) {
        userFolder.clear();
        return;
    }
    const std::string folder = base + "/Orvalen/";
    userFolder = wxString::FromUTF8(folder);
    std::error_code error;
    std::filesystem::create_directories(folder, error); // a failure shows later, nothing to say
}

wxString ovsHost::GetDylibParentFolderPath() {
    int errorCode = 0;
    const std::string path =
        tvx::ModuleFilePath(reinterpret_cast<const void*>(&ModuleAnchor), errorCode);
    if (path.empty()) {
        WriteErrorLogLine("GetModuleFileName failed, error = " + std::to_string(errorCode),
                          "ovHost", "GetDylibParentFolderPath");
        return {};
    }
    // A path without '/' gives npos, and npos + 1 wraps to 0, so the result is empty.
    const size_t separator = path.find_last_of('/');
    return wxString::FromUTF8(path.substr(0, separator + 1));
}

wxColour ovsHost::GetThemeColour(int index) const {
    if (index < 0 || index >= static_cast<int>(kPaletteColours))
        return wxColour(0, 0, 0, wxALPHA_OPAQUE);
    const size_t at = 3 * static_cast<size_t>(index);
    return wxColour(palette[at], palette[at + 1], palette[at + 2], wxALPHA_OPAQUE);
}

void ovsHost::SetThemeColour(int index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    if (index < 0 || index >= static_cast<int>(kPaletteColours))
        return;
    const size_t at = 3 * static_cast<size_t>(index);
    palette[at] = red;
    palette[at + 1] = green;
    palette[at + 2] = blue;
}

void ovsHost::ApplyThemeToControl(wxWindow* control) const {
    if (control == nullptr)
        return;
    if (themed)
        control->SetBackgroundColour(GetThemeColour(kBackgroundColour));
    control->SetForegroundColour(GetThemeColour(kTextColour));
}

void ovsHost::ApplyThemeToCompound(wxWindow* compound) const {
    if (compound == nullptr)
        return;
    // Only direct children are themed, not their descendants.
    for (wxWindow* child : compound->GetChildren())
        ApplyThemeToControl(child);
}

void ovsHost::FitPopupToSizer(wxWindow* dialog, wxSizer* sizer, bool resize) const {
    if (dialog == nullptr || sizer == nullptr)
        return;
    const wxSize size = tvx::FitPopupSize(sizer->GetMinSize());
    dialog->SetMinSize(size);
    if (resize)
        dialog->SetSize(size);
}

namespace tvx {

wxSize FitPopupSize(wxSize sizerMinimum) {
    const auto fit = [](int minimum) {
        // The sum is computed in long long so that a minimum near INT_MAX cannot overflow int. For
        // example, 100 gives 132, 1000 gives 1032 and is capped to 1024, and a default -1 gives
        // 31.
        const long long sum = static_cast<long long>(minimum) + kPopupMargin;
        return (sum < 0 || sum > kPopupCap) ? kPopupCap : static_cast<int>(sum);
    };
    return wxSize(fit(sizerMinimum.x), fit(sizerMinimum.y));
}

} // namespace tvx
