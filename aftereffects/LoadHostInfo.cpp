/*
 * Fills a tvxHost from the After Effects application suites in a fixed order. When colours are
 * asked for, version 7 of the suite gives the background and seven interface colours, mapped
 * through kHostColours to palette slots. Version 6 then tells whether this is the render engine.
 * The first failing call returns its error and leaves the later steps undone, including the accent
 * colours and the version text that come last.
 */
#include "aftereffects/LoadHostInfo.h"

#include "aftereffects/AeAdapterGlobals.h"

#include <array>

namespace {

// What IsRenderEngine answers in the headless render engine.
constexpr ae::uint8 kIsRenderEngine = 1;

struct PaletteFromHost {
    int paletteIndex;
    ae::int32 colourType; // the host's interface colour
};
// Palette index 4 is not in the table, so this loop leaves that slot untouched.
constexpr std::array<PaletteFromHost, 7> kHostColours = {{{1, ae::kAppColorPanelText},
                                                          {2, ae::kAppColorButtonShadow},
                                                          {3, ae::kAppColorButtonText},
                                                          {5, ae::kAppColorHighlight},
                                                          {6, ae::kAppColorPanelShade},
                                                          {7, ae::kAppColorPanelShadeLight},
                                                          {8, ae::kAppColorButtonFill}}};

// Each 16-bit component gives its high byte.
void SetPalette(tvxHost& host, int index, const ae::AppColor& c) {
    // Only the high byte of each 16-bit component is kept: 0x8040 becomes 0x80 (128).
    host.SetThemeColour(index, std::uint8_t(c.red >> 8), std::uint8_t(c.green >> 8),
                        std::uint8_t(c.blue >> 8));
}

} // namespace

ae::Err TVXAE_LoadHostInfo(tvxHost& host, AeHostSuites& suites, bool withColours) {
    if (withColours) {
        const ae::AppSuite7* app = suites.Get<ae::AppSuite7>();
        if (app == nullptr) {
            return ae::kErrMissingSuite;
        }
        ae::AppColor colour{};
        if (const ae::Err err = app->AppGetBgColor(&colour)) {
            return err;
        }
        SetPalette(host, tvxHost::kBackgroundColour, colour);
        for (const PaletteFromHost& c : kHostColours) {
            if (const ae::Err err = app->AppGetColor(c.colourType, &colour)) {
                return err;
            }
            SetPalette(host, c.paletteIndex, colour);
        }
        host.SetThemeColour(tvxHost::kAccentTextColour, 255, 255, 255);
        // Read by no control; set as the host's own defaults set it.
        host.SetThemeColour(tvxHost::kReservedColour, 56, 16, 8);
        // themed is set only after every colour call has succeeded.
        host.themed = true;
    }

    const ae::AppSuite6* app = suites.Get<ae::AppSuite6>();
    if (app == nullptr) {
        return ae::kErrMissingSuite;
    }
    ae::uint8 renderEngine = 0;
    if (const ae::Err err = app->IsRenderEngine(&renderEngine)) {
        return err;
    }
    // Any answer but 1 counts as having a user interface.
    host.hasUserInterface = renderEngine != kIsRenderEngine;

    host.SetThemeColour(tvxHost::kAccentColour, 24, 131, 215);
    host.SetThemeColour(tvxHost::kAccentHoveredColour, 0, 85, 152);
    const AeAdapterGlobals& g = Globals();
    // The minor version counts hundredths: major 1 and minor 25 give 1.25, printed as 1.250.
    host.hostVersionText = wxString::Format("%.03f", g.majorVersion + g.minorVersion / 100.0);
    return ae::kErrNone;
}
