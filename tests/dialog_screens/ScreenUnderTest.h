#pragma once

#include "core/model/CodecTables.h"
#include "tests/shared/DialogTestSupport.h"
#include "tests/shared/OwnDisplay.h"

#include <string>

namespace tvx::test::screens {

// The screen this test process runs on, as its command line gave it.
inline ScreenSetup& ScreenUnderTest() {
    static ScreenSetup setup;
    return setup;
}

// Where the dialog opens: the deliverable's host and the page it opens on.
struct Place {
    const char* name;
    int hostKind;
    int firstPage;
};

inline constexpr Place kPlaces[] = {
    {"DesktopProgram", kHostDesktop, 1},
    {"ExporterSettingsButton", kHostPremierePro, 0},
    {"AeSettingsMenu", kHostAfterEffects, 1},
    {"AeModuleOptions", kHostAfterEffects, 0},
};

// The screen under test for file names: "1280x720_openbox_14pt".
inline std::string SetupName() {
    const ScreenSetup& setup = ScreenUnderTest();
    return std::to_string(setup.width) + "x" + std::to_string(setup.height) +
           (setup.windowManager ? "_openbox" : "") +
           (setup.fontPoints > 0 ? "_" + std::to_string(setup.fontPoints) + "pt" : "");
}

// The dialog opened at each place on the screen under test.
class DialogAtEachPlace : public SettingsDialogFixture, public testing::WithParamInterface<Place> {
protected:
    // The place and the screen, then `what`: for messages.
    std::string Context(const std::string& what) const {
        return std::string(GetParam().name) + " on " + Describe(ScreenUnderTest()) + ", " + what;
    }
};

// Shows page `page` as the user does, by a click on its tab, unless it is shown already.
inline void SwitchToPage(MyDialog& dialog, int page) {
    if (dialog.currentPage != page)
        ClickTab(dialog, page);
}

} // namespace tvx::test::screens
