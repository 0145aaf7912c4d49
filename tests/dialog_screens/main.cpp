// Test entry for the dialog on a screen of the run's own: reads the screen (--screen=WxH,
// --wm=openbox|none, --font=POINTS; 0 points keeps GTK's default font), starts that display,
// then the toolkit on it.
#include "ScreenUnderTest.h"
#include "tests/shared/GuiHarness.h"
#include "tests/shared/OwnDisplay.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

bool ReadSetup(const std::vector<std::string>& args, tvx::test::ScreenSetup& setup) {
    for (const std::string& arg : args) {
        if (arg.rfind("--screen=", 0) == 0) {
            if (std::sscanf(arg.c_str() + 9, "%dx%d", &setup.width, &setup.height) != 2)
                return false;
        } else if (arg.rfind("--wm=", 0) == 0) {
            setup.windowManager = arg.substr(5) == "openbox";
        } else if (arg.rfind("--font=", 0) == 0) {
            setup.fontPoints = std::atoi(arg.c_str() + 7);
        } else {
            return false;
        }
    }
    return setup.width > 0 && setup.height > 0;
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    tvx::test::ScreenSetup& setup = tvx::test::screens::ScreenUnderTest();
    if (!ReadSetup(args, setup)) {
        std::fprintf(stderr, "usage: %s --screen=WxH [--wm=openbox|none] [--font=POINTS]\n",
                     argv[0]);
        return 2;
    }
    tvx::test::PrepareTestEnvironment();
    // GTK reads the font from the configuration folder when it starts.
    tvx::test::WriteGtkFont(tvx::test::ConfigHome(), setup.fontPoints);
    int result = 1;
    {
        tvx::test::OwnDisplay display(setup);
        if (!display.Ready()) {
            std::fprintf(stderr, "%s\n", display.Failure().c_str());
        } else {
            const tvx::test::DisplayVariable variable(display.Name());
            int toolkitArgc = 1;
            const bool toolkit = tvx::test::StartToolkit(toolkitArgc, argv);
            result = RUN_ALL_TESTS();
            if (toolkit)
                tvx::test::StopToolkit();
        }
    }
    tvx::test::CleanTestEnvironment();
    return result;
}
