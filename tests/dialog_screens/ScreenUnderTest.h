#pragma once

#include "core/model/CodecTables.h"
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

} // namespace tvx::test::screens
