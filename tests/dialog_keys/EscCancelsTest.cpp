// Esc cancels the settings dialog wherever the user is, in each deliverable: after a page was
// reached by a click on its tab (with or without a Tab press before), by a click on one of its
// controls, on its background, or inside the User Guide. Each deliverable runs as its users
// run it, on a screen of the suite's own with a window manager, and is driven from outside with
// real clicks and keys.

#include "tests/shared/DialogLandmarks.h"
#include "tests/shared/OwnDisplay.h"

#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace tvx::test;

namespace {

const std::string kBin = TVX_BIN_DIR;

enum Page { kEncoding = 0, kSettings = 1, kGuide = 2, kAbout = 3 };

struct Program {
    const char* name;
    std::vector<std::string> argv;
    std::string title;
    int openingPage;
    // What the program printed on standard output when its dialog was cancelled.
    std::string cancelledOutput;
};

const Program kPrograms[] = {
    {"DesktopProgram", {kBin + "/Tessavox"}, "Tessavox 1.12.2 for Desktop", kSettings, ""},
    {"ExporterSettingsButton",
     {kBin + "/tvx-ppro-host", "--press", "ADBEVideoCodecPrefsButton"},
     "Tessavox 1.12.2 for Premiere Pro",
     kEncoding,
     "press ADBEVideoCodecPrefsButton answered 29\n"},
    {"AfterEffectsSettingsCommand",
     {kBin + "/tvx-ae-host", "menu", "settings"},
     "Tessavox 1.12.2 for After Effects",
     kSettings,
     "settings answered 0, handled 1\n"},
};

enum class Way {
    TabClick,         // a click on the page's tab
    TabKeyThenTab,    // Tab pressed, then a click on the page's tab
    ControlClick,     // then a click on one of the page's check boxes
    BackgroundClick,  // then a click where no control is
    ClickInsideGuide, // then a click inside the guide's web view
};

struct Reach {
    const char* name;
    int page;
    Way way;
};

const Reach kReaches[] = {
    {"EncodingByItsTab", kEncoding, Way::TabClick},
    {"EncodingByItsTabAfterTab", kEncoding, Way::TabKeyThenTab},
    {"EncodingThenACheckBox", kEncoding, Way::ControlClick},
    {"EncodingThenItsBackground", kEncoding, Way::BackgroundClick},
    {"SettingsByItsTab", kSettings, Way::TabClick},
    {"SettingsByItsTabAfterTab", kSettings, Way::TabKeyThenTab},
    {"SettingsThenACheckBox", kSettings, Way::ControlClick},
    {"SettingsThenItsBackground", kSettings, Way::BackgroundClick},
    {"GuideByItsTab", kGuide, Way::TabClick},
    {"GuideByItsTabAfterTab", kGuide, Way::TabKeyThenTab},
    {"GuideThenInsideIt", kGuide, Way::ClickInsideGuide},
    {"AboutByItsTab", kAbout, Way::TabClick},
    {"AboutByItsTabAfterTab", kAbout, Way::TabKeyThenTab},
    {"AboutThenItsBackground", kAbout, Way::BackgroundClick},
};

void PrintTo(const Program& program, std::ostream* out) {
    *out << program.name;
}

void PrintTo(const Reach& reach, std::ostream* out) {
    *out << reach.name;
}

using Case = std::tuple<Program, Reach>;

class EscCancels : public OutsideWindowTest, public testing::WithParamInterface<Case> {
protected:
    EscCancels() : OutsideWindowTest("tvx-esc") {}

    // One screen for the whole process, with a window manager: it is what users have, and it
    // gives the keyboard to the first control of the page shown when the window opens.
    static void SetUpTestSuite() {
        display = std::make_unique<OwnDisplay>(ScreenSetup{1600, 1200, true, 0});
        if (display->Ready())
            variable = std::make_unique<DisplayVariable>(display->Name());
    }
    static void TearDownTestSuite() {
        variable.reset();
        display.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(display && display->Ready()) << (display ? display->Failure() : "");
        OutsideWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        WriteFile(ConfigFileIn(configHome), kEarlierConfig);
    }

    static std::unique_ptr<OwnDisplay> display;
    static std::unique_ptr<DisplayVariable> variable;
};

std::unique_ptr<OwnDisplay> EscCancels::display;
std::unique_ptr<DisplayVariable> EscCancels::variable;

TEST_P(EscCancels, AfterReachingThePage) {
    const auto& [program, reach] = GetParam();
    ProgramRun run(program.argv, GuiEnvironment(configHome), NextRunFolder());
    ASSERT_TRUE(run.Started());
    const unsigned long window = FindWindow(program.title, run.Pid());
    ASSERT_NE(window, 0u) << run.Output() << run.Errors();
    ASSERT_TRUE(FocusWindow(window));
    auto marks = WaitForDialogLandmarks(window, program.openingPage);
    if (!marks) {
        if (const auto shot = TakeScreenshot(window))
            SaveScreenshotArtefact(*shot, "dialog_keys",
                                   std::string(program.name) + "_" + reach.name + "_no_tabs");
    }
    ASSERT_TRUE(marks) << "the dialog never showed its tabs";

    if (reach.way == Way::TabKeyThenTab) {
        ASSERT_TRUE(PressKey("Tab"));
    }
    // A page the dialog opened on is reached again by its tab, from another page.
    if (reach.page == program.openingPage) {
        const int other = reach.page == kEncoding ? kAbout : kEncoding;
        ASSERT_TRUE(ClickDialogTab(window, *marks, other))
            << "a click on tab " << other << " did not show it selected";
    }
    marks = ClickDialogTab(window, *marks, reach.page);
    ASSERT_TRUE(marks) << "a click on tab " << reach.page << " did not show it selected";

    switch (reach.way) {
    case Way::TabClick:
    case Way::TabKeyThenTab:
        break;
    case Way::ControlClick:
        ASSERT_TRUE(TickFirstCheckBox(window, *marks)) << "no check box took a click";
        break;
    case Way::BackgroundClick: {
        const WindowBox point = PageBackgroundPoint(*marks);
        ASSERT_TRUE(ClickInWindow(window, point.x, point.y));
        break;
    }
    case Way::ClickInsideGuide: {
        // The guide's web view shows (here an error page: no guide can be reached).
        const WindowBox centre = PageCentre(*marks);
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        bool shown = false;
        while (!shown && std::chrono::steady_clock::now() < deadline) {
            const auto shot = TakeScreenshot(window);
            const auto pixel = shot ? PixelAt(*shot, centre.x, centre.y) : std::nullopt;
            shown = pixel && (pixel->r != marks->background.r || pixel->g != marks->background.g ||
                              pixel->b != marks->background.b);
            if (!shown)
                std::this_thread::sleep_for(100ms);
        }
        ASSERT_TRUE(shown) << "the guide's web view never showed";
        ASSERT_TRUE(ClickInWindow(window, centre.x, centre.y));
        break;
    }
    }

    if (const auto shot = TakeScreenshot(window))
        SaveScreenshotArtefact(*shot, "dialog_keys", std::string(program.name) + "_" + reach.name);
    ASSERT_TRUE(PressKey("Escape"));
    const std::optional<int> exit = run.Wait(20s);
    ASSERT_TRUE(exit.has_value()) << "Esc did not close the dialog";
    EXPECT_EQ(*exit, 0) << run.Output() << run.Errors();
    EXPECT_NE(run.Output().find(program.cancelledOutput), std::string::npos) << run.Output();
    // Cancelled, not confirmed: nothing saved.
    EXPECT_EQ(ReadFile(ConfigFileIn(configHome)), kEarlierConfig);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, EscCancels,
                         testing::Combine(testing::ValuesIn(kPrograms),
                                          testing::ValuesIn(kReaches)),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

} // namespace
