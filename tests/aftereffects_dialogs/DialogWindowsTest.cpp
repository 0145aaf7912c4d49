// The two dialogs After Effects opens through the output module, driven from outside as a user
// would: the Settings command's dialog (Settings page) and an output module's format options
// (Encoding page). What each leaves in Config.ini and in the saved render queue, what the host's
// own events get while one is open, and a screenshot of each as an artefact.

#include "AeQueueSupport.h"
#include "tests/shared/DialogLandmarks.h"
#include "tests/shared/DialogOnOwnScreen.h"
#include "tests/shared/Legibility.h"

namespace {

using namespace tvx::test;
using namespace tvx::test::output_module;

// A Config.ini as an earlier run left it.
const std::string kExistingConfig = "ffmpegCustomDir=0\n"
                                    "ffmpegDir=ffvantor should be local to the plugin\n"
                                    "writeLog=0\n"
                                    "openDirEnd=0\n"
                                    "windowWidth=-1\n"
                                    "windowHeight=-1\n"
                                    "version=11000\n"
                                    "enableXmp=1\n"
                                    "metadataTimecode=1\n"
                                    "disableAVX512=0\n"
                                    "appendEncodingOptions=0\n"
                                    "onlineUpdateCheckLastTime=1700000000\n";

class AeDialogTest : public OutsideWindowTest {
protected:
    AeDialogTest() : OutsideWindowTest("tvx-aedialog") {}

    void SetUp() override {
        OutsideWindowTest::SetUp();
        // Without a display there is no configuration folder yet: writing one would put the
        // settings file into the folder the test was started from.
        if (HasFatalFailure())
            return;
        queue = std::make_unique<AeQueue>(scratch, configHome, true);
        WriteFile(ConfigFileIn(configHome), kExistingConfig);
    }

    // The dialog of `run`, with the keyboard; 0 (a failure) when none came.
    unsigned long Dialog(ProgramRun& run) {
        const unsigned long window = FindWindow(kDialogTitle, run.Pid());
        if (window == 0)
            ADD_FAILURE() << "no window \"" << kDialogTitle << "\"; host said:\n"
                          << run.Output() << run.Errors();
        else
            EXPECT_TRUE(FocusWindow(window));
        return window;
    }

    void Close(ProgramRun& run, unsigned long window, bool ok) {
        ASSERT_TRUE(FocusWindow(window));
        if (ok)
            ASSERT_TRUE(ClickOk(window)) << "no OK button in the dialog's bottom bar";
        else
            ASSERT_TRUE(PressKey("Escape"));
        EXPECT_EQ(run.Wait(120s), 0) << run.Output() << run.Errors();
    }

    // The host's own events reach the plug-in while `run`'s dialog is open: `answer` comes back
    // and no second dialog shows. Then the dialog is cancelled.
    void ExpectReentryShowsNothing(ProgramRun& run, const std::string& answer) {
        const unsigned long window = Dialog(run);
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(run.WaitForOutput(answer, 60s)) << run.Output() << run.Errors();
        EXPECT_EQ(CountWindows(kDialogTitle, run.Pid()), 1);
        Close(run, window, false);
    }

    std::unique_ptr<ProgramRun> Options(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"options",  "--queue", queue->Path(), "--item", "1",
                                         "--module", "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        return queue->Start(args);
    }

    std::unique_ptr<AeQueue> queue;
};

TEST_F(AeDialogTest, SettingsCommandOkSavesConfigAndTheWindowSize) {
    auto run = queue->Start({"menu", "settings"});
    const unsigned long window = Dialog(*run);
    ASSERT_NE(window, 0u);
    if (const auto shot = TakeScreenshot(window))
        SaveScreenshotArtefact(*shot, "aemenu", "settings-command");
    const auto geometry = WindowGeometry(window);
    ASSERT_TRUE(geometry);
    Close(*run, window, true);
    EXPECT_NE(run->Output().find("settings answered 0, handled 1\n"), std::string::npos)
        << run->Output();
    const std::string config = ReadFile(ConfigFileIn(configHome));
    EXPECT_NE(config.find("\nversion=11202\n"), std::string::npos) << config;
    EXPECT_NE(config.find("\nwindowWidth=" + std::to_string(geometry->width) + "\n"),
              std::string::npos)
        << config;
    EXPECT_NE(config.find("\nwindowHeight=" + std::to_string(geometry->height) + "\n"),
              std::string::npos)
        << config;
}

TEST_F(AeDialogTest, SettingsCommandCancelLeavesConfigByteForByte) {
    auto run = queue->Start({"menu", "settings"});
    const unsigned long window = Dialog(*run);
    ASSERT_NE(window, 0u);
    Close(*run, window, false);
    EXPECT_NE(run->Output().find("settings answered 0, handled 1\n"), std::string::npos)
        << run->Output();
    EXPECT_EQ(ReadFile(ConfigFileIn(configHome)), kExistingConfig);
}

// The menu update a second command asked for while a dialog ran: the settings item greyed, the
// other item of the plug-in still there to use.
void ExpectOnlySettingsItemGreyed(const std::string& output) {
    EXPECT_NE(output.find("reenter update: menu item \"Tessavox Settings\": disabled\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("reenter update: menu item \"Describe Codecs in RQ Comments\": "
                          "enabled\n"),
              std::string::npos)
        << output;
}

TEST_F(AeDialogTest, WhileTheSettingsDialogRunsItsItemIsGreyedAndPassedOn) {
    for (const char* action : {"update", "settings"}) {
        SCOPED_TRACE(action);
        auto run = queue->Start({"menu", "settings", "--reenter", action});
        ExpectReentryShowsNothing(*run, "reenter " + std::string(action) + " answered 0");
        const std::string output = run->Output();
        if (std::string(action) == "update") {
            ExpectOnlySettingsItemGreyed(output);
        } else {
            EXPECT_NE(output.find("reenter settings answered 0, handled 0\n"), std::string::npos)
                << output;
        }
        EXPECT_NE(output.find("settings answered 0, handled 1\n"), std::string::npos) << output;
    }
}

// The reverse order: the settings command restarting the toolkit would destroy the open format
// options inside their modal loop. The item is greyed, and the command, should it still come, is
// taken and does nothing.
TEST_F(AeDialogTest, WhileFormatOptionsRunTheSettingsItemIsGreyedAndDoesNothing) {
    queue->Add({"--codec", "7", "--set", "quality=55"});
    const auto before = queue->Show();
    for (const char* action : {"update", "settings"}) {
        SCOPED_TRACE(action);
        auto run = Options({"--reenter", action});
        ExpectReentryShowsNothing(*run, "reenter " + std::string(action) + " answered 0");
        const std::string output = run->Output();
        if (std::string(action) == "update") {
            ExpectOnlySettingsItemGreyed(output);
        } else {
            EXPECT_NE(output.find("reenter settings answered 0, handled 1\n"), std::string::npos)
                << output;
        }
        EXPECT_NE(output.find("options answered 0, user interacted 0\n"), std::string::npos)
            << output;
        EXPECT_EQ(queue->Show()[0].records, before[0].records);
    }
    // Once the options are closed the item is the user's again.
    const Finished updated = queue->Run({"menu", "update"});
    EXPECT_NE(updated.out.find("update: menu item \"Tessavox Settings\": enabled\n"),
              std::string::npos)
        << updated.out;
}

// Describing the queue touches no window: it works while either dialog is open, and the comments
// it writes are saved with the project.
TEST_F(AeDialogTest, DescribeWhileEitherDialogRunsWritesTheComments) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const std::vector<Case> cases = {
        {"settings dialog", {"menu", "settings", "--queue", queue->Path()}},
        {"format options", {"options", "--queue", queue->Path(), "--item", "1", "--module", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(queue->Path());
        queue->Add({"--comment", "before"});
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--reenter", "describe"});
        auto run = queue->Start(args);
        ExpectReentryShowsNothing(*run, "reenter describe answered 0, handled 0\n");
        EXPECT_EQ(queue->Comments(), std::vector<std::string>{kDefaultDescription});
    }
}

TEST_F(AeDialogTest, AnotherModulesOptionsWhileTheSettingsDialogRunsShowNothing) {
    queue->Add({});
    const auto before = queue->Show();
    auto run =
        queue->Start({"menu", "settings", "--queue", queue->Path(), "--reenter", "options:1:1"});
    ExpectReentryShowsNothing(*run, "reenter options:1:1 answered 0, user interacted 0\n");
    EXPECT_EQ(queue->Show()[0].records, before[0].records);
}

TEST_F(AeDialogTest, OptionsOkStoresTheSettingsAndTheModuleStillRenders) {
    const std::string clip = (scratch / "clip.mov").string();
    queue->Add({"--frames", "3", "--audio", "0", "--out", clip});
    const tvxOS stored = RecordFrom(queue->Show()[0].records.at(1));
    ASSERT_EQ(stored.Get(tvxOS::SlotRecordReset), 1u) << "a module the user never configured";

    auto run = Options();
    const unsigned long window = Dialog(*run);
    ASSERT_NE(window, 0u);
    if (const auto shot = TakeScreenshot(window))
        SaveScreenshotArtefact(*shot, "aemenu", "options-dialog");
    Close(*run, window, true);
    EXPECT_NE(run->Output().find("options answered 0, user interacted 1\n"), std::string::npos)
        << run->Output();
    EXPECT_NE(run->Output().find("output module 1 info: " + kDefaultDescription + " AAC"),
              std::string::npos)
        << run->Output();

    const std::vector<std::uint8_t> bytes = queue->Show()[0].records.at(1);
    ASSERT_EQ(bytes.size(), 272u);
    const tvxOS confirmed = RecordFrom(bytes);
    EXPECT_TRUE(IsStamped(confirmed));
    EXPECT_EQ(confirmed.Get(tvxOS::SlotRecordReset), 0u);
    EXPECT_EQ(confirmed.Get(tvxOS::SlotContainer), 2u);
    EXPECT_EQ(confirmed.Get(tvxOS::SlotHostKind), 1u);
    EXPECT_EQ(confirmed.Get(tvxOS::SlotCodecKind), stored.Get(tvxOS::SlotCodecKind));

    const Finished rendered = queue->Run({"render", "--queue", queue->Path(), "--item", "1"});
    EXPECT_EQ(rendered.exitCode, 0) << rendered.errors;
    EXPECT_TRUE(std::filesystem::exists(clip));
}

TEST_F(AeDialogTest, OptionsCancelLeavesTheBytesAndTheFlag) {
    queue->Add({"--codec", "7", "--set", "quality=55"});
    const auto before = queue->Show();
    auto run = Options();
    const unsigned long window = Dialog(*run);
    ASSERT_NE(window, 0u);
    Close(*run, window, false);
    EXPECT_NE(run->Output().find("options answered 0, user interacted 0\n"), std::string::npos)
        << run->Output();
    EXPECT_EQ(queue->Show()[0].records, before[0].records);
}

TEST_F(AeDialogTest, AModuleJustRenderedOpensItsOptions) {
    const std::string clip = (scratch / "clip.mov").string();
    queue->Add({"--frames", "3", "--audio", "0", "--out", clip});
    auto run = Options({"--after-render"});
    const unsigned long window = Dialog(*run);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(std::filesystem::exists(clip));
    Close(*run, window, true);
    EXPECT_NE(run->Output().find("options answered 0, user interacted 1\n"), std::string::npos)
        << run->Output();
}

TEST_F(AeDialogTest, ASecondOptionsDialogForTheSameModuleShowsNothing) {
    queue->Add({});
    auto run = Options({"--reenter", "options:1:1"});
    ExpectReentryShowsNothing(*run, "reenter options:1:1 answered 0, user interacted 0\n");
    EXPECT_NE(run->Output().find("options answered 0, user interacted 0\n"), std::string::npos)
        << run->Output();
}

} // namespace

namespace {

// After Effects gives the dialog its own interface's colours: light text on dark panels. The row
// labels down the page's left side (nothing but labels on the page's background) must read.
void ExpectRowLabelsReadable(unsigned long window, const std::string& context) {
    // A window is found once it is mapped, which can be before it is painted.
    ASSERT_TRUE(WaitForDialogLandmarks(window)) << context << ": the dialog never showed its tabs";
    const auto shot = TakeScreenshot(window);
    ASSERT_TRUE(shot) << context;
    const WindowBox labels{8, shot->height / 8, shot->width / 10, shot->height * 5 / 8};
    const std::vector<TextLine> lines = TextLines(*shot, labels);
    EXPECT_GE(lines.size(), 3u) << context << ": the row labels do not stand out from "
                                << Describe(MostCommonColour(*shot, labels));
    for (const TextLine& line : lines) {
        // Body text: the guidelines' 4.5:1.
        EXPECT_GE(line.contrast, 4.5) << context << ": the label at row " << line.top
                                      << " does not stand out from " << Describe(line.background);
    }
}

TEST_F(AeDialogTest, BothDialogsReadInTheHostsColours) {
    queue->Add({});
    {
        auto run = queue->Start({"menu", "settings"});
        const unsigned long window = Dialog(*run);
        ASSERT_NE(window, 0u);
        ExpectRowLabelsReadable(window, "settings command, Settings page");
        Close(*run, window, false);
    }
    auto run = Options();
    const unsigned long window = Dialog(*run);
    ASSERT_NE(window, 0u);
    ExpectRowLabelsReadable(window, "format options, Encoding page");
    // The lists take the host's button fill.
    ExpectCodecListReadable(window, Rgb{28, 28, 30}, "aemenu", "codec-list");
    Close(*run, window, false);
}

// Wherever the screen, with or without a window manager, a stored size or none, both dialogs
// first open centred.
TEST_F(AeDialogTest, BothDialogsOpenCentredOnEveryScreen) {
    queue->Add({});
    ConfirmCentredOnEveryScreen(
        {kHost, "menu", "settings"}, kDialogTitle, configHome, [this] { return NextRunFolder(); },
        "aemenu", "settings-command-placement");
    ConfirmCentredOnEveryScreen(
        {kHost, "options", "--queue", queue->Path(), "--item", "1", "--module", "1"}, kDialogTitle,
        configHome, [this] { return NextRunFolder(); }, "aemenu", "format-options-placement");
}

// Both of After Effects' ways into the dialog on a 1280x720 screen with a window manager and a
// 12-point font: the whole window and OK on the screen, and OK confirms.
TEST_F(AeDialogTest, OnASmallScreenWithALargeFontBothDialogsCanBeConfirmed) {
    queue->Add({});
    for (const auto& [name, args] :
         {std::pair<std::string, std::vector<std::string>>{"settings-command",
                                                           {"menu", "settings"}},
          {"format-options",
           {"options", "--queue", queue->Path(), "--item", "1", "--module", "1"}}}) {
        SCOPED_TRACE(name);
        std::vector<std::string> argv{kHost};
        argv.insert(argv.end(), args.begin(), args.end());
        std::unique_ptr<DisplayVariable> display;
        OwnScreenRun screen =
            ConfirmOnOwnScreen(SmallScreenLargeFont(), argv, kDialogTitle, configHome,
                               NextRunFolder(), "aemenu", "small-screen-" + name, display);
        ASSERT_NE(screen.run, nullptr);
        EXPECT_EQ(screen.run->Wait(120s), 0) << screen.run->Output() << screen.run->Errors();
        EXPECT_NE(ReadFile(ConfigFileIn(configHome)).find("\nwindowWidth="), std::string::npos);
    }
    EXPECT_EQ(queue->Show().size(), 1u);
}

} // namespace
