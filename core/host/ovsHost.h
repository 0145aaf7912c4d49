#pragma once

#include "core/host/CreditEntry.h"
#include "core/host/qmErrorHandler.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxSizer;
class wxWindow;

// How a deliverable describes itself and the application it runs in: product identity, host
// kind and its flags, the settings dialog's palette, per-user folders and file names, and the
// error reporter. Built, read and destroyed on the host application's calling thread only.
//
// Folders are native paths ending with "/". Wide texts are wxString, narrow ones UTF-8.
class ovsHost {
public:
    static constexpr size_t kPaletteColours = 15;
    // Palette colours by the role the dialog gives them.
    // The background of the dialog, its pages and controls; the face of the selected tab.
    static constexpr int kBackgroundColour = 0;
    // The text of controls and of the tabs that are neither selected nor pressed.
    static constexpr int kTextColour = 1;
    // The dark face of a hovered tab or button and of a pressed OK button; the outline of tabs.
    static constexpr int kDarkFaceColour = 2;
    // The text of buttons other than OK at rest.
    static constexpr int kButtonTextColour = 3;
    // The accent: the OK button's face, the separating lines, the selected tab's outline and
    // text, and the face of a tab or of a button other than OK while it is pressed; the text of
    // a hovered button other than OK and of the pressed OK button.
    static constexpr int kAccentColour = 4;
    // The face of buttons other than OK and of tabs at rest; the text on the accent while a
    // button or a tab other than the selected one is pressed.
    static constexpr int kButtonFaceColour = 8;
    // The OK button's face under the pointer.
    static constexpr int kAccentHoveredColour = 9;
    // The text on the accent: the OK button's label at rest and under the pointer.
    static constexpr int kAccentTextColour = 11;
    // Set by the defaults and by the After Effects module; nothing is drawn in it.
    static constexpr int kReservedColour = 13;
    // The text of the selected tab while it is pressed: the shell copies the button face into it.
    static constexpr int kPressedTabTextColour = 14;

    explicit ovsHost(std::int32_t kind);
    ovsHost(const ovsHost&) = delete;
    ovsHost& operator=(const ovsHost&) = delete;
    virtual ~ovsHost();

    // The base version empties the product identity; tvxHost fills it.
    virtual void SetProductInfo();
    // Flags, host name, theme and palette from `kind`.
    void InitHostInfo();
    // windowTitle = "<productName> <versionText> for <hostName>".
    void MakeWindowTitle();
    // userFolder + productName + "/": the folder of Config.ini. Empty when there is no per-user
    // folder (then nothing is to be read or written there).
    wxString GetSettingsFolder() const;
    // userFolder = <user configuration folder>/Orvalen/, created when missing; empty when the
    // user has no configuration folder.
    void InitUserFolder();
    // The folder of the module file (plug-in or program) that holds this code, ending with "/";
    // empty when it cannot be read (the failure goes to the debug logger).
    static wxString GetDylibParentFolderPath();

    // Palette colour index as an opaque colour; black for an index outside the palette.
    wxColour GetThemeColour(int index) const;
    // Sets palette colour index; nothing for an index outside the palette.
    void SetThemeColour(int index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    // Background colour 0 when themed, text colour 1 always; nothing for a null control.
    void ApplyThemeToControl(wxWindow* control) const;
    // The same for each child control of a compound control (the slider's parts).
    void ApplyThemeToCompound(wxWindow* compound) const;
    // Minimum size of the dialog = the sizer's minimum plus 32 pixels each way, capped at 1024;
    // with resize, the dialog also takes that size (its position stays).
    void FitPopupToSizer(wxWindow* dialog, wxSizer* sizer, bool resize) const;

    wxString moduleFolder;
    std::int32_t buildNumber = -1;
    wxString productName;
    wxString versionText;
    wxString productUrl;
    std::int32_t extraDialogHeight = 0;
    std::string updateArchiveName;
    std::string updateEntryName;
    std::string updateArchiveUrl;
    std::string userGuideUrl;
    std::int32_t currentBuild = -1;
    std::string contactUrl;
    std::vector<CreditEntry> credits;
    std::int32_t kind = 0; // HostKind
    bool compactLayout = false;
    bool isAfterEffects = false;
    bool isPremierePro = false;
    bool isPremiereFamily = false;
    bool isOtherHost = false;
    bool hasUserInterface = false;
    wxString hostName;
    wxString hostVersionText;
    wxString windowTitle;
    std::string errorTitle;
    // Colour i is R, G, B at 3 * i.
    std::array<std::uint8_t, 3 * kPaletteColours> palette{};
    bool themed = false;
    const unsigned char* logoData = nullptr; // constant data, never freed
    size_t logoSize = 0;
    wxString configFileName = "Config.ini";
    wxString logFileName = "Log.txt";
    wxString userFolder;
    // The host's error reporter, owned; none for an exporter host built without one.
    std::unique_ptr<qmErrorHandler> errorHandler;
    double uiScale = 1.0;
};

namespace tvx {

// FitPopupToSizer's arithmetic: the sizer's minimum plus 32 each way, each capped at 1024
// (a sum that overflows to negative counts as above the cap).
wxSize FitPopupSize(wxSize sizerMinimum);

} // namespace tvx
