// The desktop program as whoever starts it sees it: its standard error, its exit code, its
// Config.ini, and the identifier it hands on, with the dialog driven from outside by real keys
// and clicks.

#include "core/model/ParamsId.h"
#include "core/model/tvxOS.h"
#include "desktop/DesktopResult.h"
#include "tests/shared/DialogOnOwnScreen.h"
#include "tests/shared/OutsideDriver.h"
#include "ui/dialog/ShowCodecDialog.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <regex>
#include <thread>

namespace fs = std::filesystem;
using namespace tvx::test;

namespace {

const std::string kTitle = "Tessavox 1.12.2 for Desktop";
const std::string kProgram = std::string(TVX_BIN_DIR) + "/Tessavox";

// A Config.ini as an earlier run of another deliverable left it.
const std::string kExistingConfig = "ffmpegCustomDir=0\n"
                                    "ffmpegDir=ffvantor should be local to the plugin\n"
                                    "writeLog=1\n"
                                    "openDirEnd=0\n"
                                    "windowWidth=-1\n"
                                    "windowHeight=-1\n"
                                    "version=11202\n"
                                    "enableXmp=1\n"
                                    "metadataTimecode=0\n"
                                    "disableAVX512=0\n"
                                    "appendEncodingOptions=1\n"
                                    "onlineUpdateCheckLastTime=1700000000\n";

struct DesktopResult {
    std::optional<int> exitCode;
    std::string errors;
    std::string identifier;
    std::string description;
    bool hasResultLine = false;
};

// The result line must end standard error, with nothing after it.
DesktopResult ReadResult(ProgramRun& run) {
    DesktopResult result;
    result.exitCode = run.Wait(60s);
    result.errors = run.Errors();
    static const std::regex line(
        "\\{'encoding_params_id' : '([^']*)','encoding_params_description' : '([^']*)'\\}$");
    std::smatch match;
    if (std::regex_search(result.errors, match, line)) {
        result.hasResultLine = true;
        result.identifier = match[1];
        result.description = match[2];
    }
    return result;
}

// The line a run that keeps the defaults prints, whatever closed it.
std::string DefaultResultLine() {
    tvxOS record = MakeDesktopStartRecord();
    StampParamsRecord(record);
    return DesktopResultLine(EncodeParamsId(record), "H264 Q=70 S=5");
}

class DesktopProgramTest : public OutsideWindowTest {
protected:
    DesktopProgramTest() : OutsideWindowTest("tvx-desktop") {}

    std::unique_ptr<ProgramRun> Start() {
        auto run = std::make_unique<ProgramRun>(std::vector<std::string>{kProgram},
                                                GuiEnvironment(configHome), NextRunFolder());
        EXPECT_TRUE(run->Started());
        return run;
    }

    // Starts the program and gives its dialog the keyboard; 0 when no dialog came.
    unsigned long StartAndFindDialog(std::unique_ptr<ProgramRun>& run) {
        run = Start();
        const unsigned long window = FindWindow(kTitle, run->Pid());
        if (window == 0) {
            ADD_FAILURE() << "no window \"" << kTitle << "\"; standard error:\n" << run->Errors();
            return 0;
        }
        EXPECT_TRUE(FocusWindow(window));
        return window;
    }
};

TEST_F(DesktopProgramTest, EscapePrintsTheDefaultsAndLeavesConfigAlone) {
    WriteFile(ConfigFileIn(configHome), kExistingConfig);
    std::unique_ptr<ProgramRun> run;
    ASSERT_NE(StartAndFindDialog(run), 0u);
    ASSERT_TRUE(PressKey("Escape"));
    const DesktopResult result = ReadResult(*run);

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.errors.rfind(kDesktopBanner, 0), 0u) << result.errors;
    EXPECT_NE(result.errors.find(kDesktopDefaultsNotice), std::string::npos) << result.errors;
    ASSERT_TRUE(result.hasResultLine) << result.errors;
    EXPECT_EQ(result.description, "H264 Q=70 S=5");
    ASSERT_EQ(result.identifier.size(), 352u);
    EXPECT_TRUE(std::regex_match(result.identifier, std::regex("[A-Za-z0-9+/]{352}")));

    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(DecodeParamsId(result.identifier, bytes));
    ASSERT_EQ(bytes.size(), tvxOS::Size);
    tvxOS loaded;
    size_t outSize = 0;
    EXPECT_TRUE(LoadParamsRecord(bytes.data(), bytes.size(), loaded, outSize))
        << "the identifier's record fails the load rule";
    EXPECT_EQ(loaded.Get(tvxOS::SlotCodecKind), 1u);
    EXPECT_EQ(loaded.Get(tvxOS::SlotContainer), 2u);
    EXPECT_EQ(loaded.Get(tvxOS::SlotHostKind), 4u);
    EXPECT_EQ(loaded.Get(tvxOS::SlotRecordReset), 0u);
    EXPECT_EQ(loaded.Get(tvxOS::SlotRecordVersion), 22u);
    EXPECT_EQ(ReadFile(ConfigFileIn(configHome)), kExistingConfig);
}

TEST_F(DesktopProgramTest, OkWithoutChangesPrintsTheSameLineAndSavesTheWindow) {
    WriteFile(ConfigFileIn(configHome), kExistingConfig);
    std::unique_ptr<ProgramRun> run;
    const unsigned long window = StartAndFindDialog(run);
    ASSERT_NE(window, 0u);
    const auto geometry = WindowGeometry(window);
    ASSERT_TRUE(geometry);
    ASSERT_TRUE(ClickOk(window)) << "no OK button in the dialog's bottom bar";
    const DesktopResult result = ReadResult(*run);

    EXPECT_EQ(result.exitCode, 0);
    ASSERT_TRUE(result.hasResultLine) << result.errors;
    EXPECT_TRUE(result.errors.ends_with(DefaultResultLine())) << result.errors;

    const std::string config = ReadFile(ConfigFileIn(configHome));
    EXPECT_NE(config.find("\nwindowWidth=" + std::to_string(geometry->width) + "\n"),
              std::string::npos)
        << config;
    EXPECT_NE(config.find("\nwindowHeight=" + std::to_string(geometry->height) + "\n"),
              std::string::npos)
        << config;
    EXPECT_NE(config.find("\nversion=11202\n"), std::string::npos) << config;
    // The program switched XMP off and its box showed that: OK saves it as shown.
    EXPECT_NE(config.find("\nenableXmp=0\n"), std::string::npos) << config;
    // The other switches as the Settings page loaded them.
    EXPECT_NE(config.find("\nwriteLog=1\n"), std::string::npos) << config;
    EXPECT_NE(config.find("\nappendEncodingOptions=1\n"), std::string::npos) << config;
}

// A user with a 1280x720 screen, a window manager and a 12-point font can confirm the dialog: the
// whole window and OK are on the screen, and OK prints the result line and saves a size that
// fits the screen.
TEST_F(DesktopProgramTest, OnASmallScreenWithALargeFontOkIsReachable) {
    WriteFile(ConfigFileIn(configHome), kExistingConfig);
    std::unique_ptr<DisplayVariable> display;
    OwnScreenRun screen =
        ConfirmOnOwnScreen(SmallScreenLargeFont(), {kProgram}, kTitle, configHome, NextRunFolder(),
                           "desktop", "small-screen-large-font", display);
    ASSERT_NE(screen.run, nullptr);
    const DesktopResult result = ReadResult(*screen.run);
    EXPECT_EQ(result.exitCode, 0);
    ASSERT_TRUE(result.hasResultLine) << result.errors;
    EXPECT_TRUE(result.errors.ends_with(DefaultResultLine())) << result.errors;
    const std::string config = ReadFile(ConfigFileIn(configHome));
    const std::regex width("\nwindowWidth=([0-9]+)\n");
    const std::regex height("\nwindowHeight=([0-9]+)\n");
    std::smatch w;
    std::smatch h;
    ASSERT_TRUE(std::regex_search(config, w, width)) << config;
    ASSERT_TRUE(std::regex_search(config, h, height)) << config;
    EXPECT_LE(std::stoi(w[1]), 1280) << config;
    EXPECT_LE(std::stoi(h[1]), 720) << config;
}

// Wherever the screen, with or without a window manager, a stored size or none, the dialog
// first opens centred.
TEST_F(DesktopProgramTest, OpensCentredOnEveryScreen) {
    ConfirmCentredOnEveryScreen(
        {kProgram}, kTitle, configHome, [this] { return NextRunFolder(); }, "desktop", "placement");
}

// Waits until the window, holding still, shows a patch that `matches` takes within the rows,
// chosen by `pick` among all such patches; nothing when it never does.
std::optional<WindowBox> WaitForPatch(unsigned long window, const std::function<bool(Rgb)>& matches,
                                      int fromRow, int toRow,
                                      const std::function<bool(const Patch&)>& pick) {
    return WaitForInStillPicture(
        window,
        [&](const Screenshot& shot) -> std::optional<WindowBox> {
            for (const Patch& patch : FindPatches(shot, matches, fromRow, toRow)) {
                if (pick(patch))
                    return patch.box;
            }
            return std::nullopt;
        },
        20s);
}

TEST_F(DesktopProgramTest, TheChosenSettingsGoIntoAnExportThroughTheIdentifier) {
    std::unique_ptr<ProgramRun> run;
    const unsigned long window = StartAndFindDialog(run);
    ASSERT_NE(window, 0u);

    // The dialog opens on its Settings page. The tabs that are not shown are filled with palette
    // colour 8; the Encoding tab is the first of them.
    constexpr Rgb kTabFill{26, 26, 26};
    // Drop-down lists take the fill of the ordinary buttons and tabs (palette colour 8).
    constexpr Rgb kListFill = kTabFill;
    const auto tab = WaitForPatch(
        window, [&](Rgb c) { return c == kTabFill; }, 0, 60,
        [](const Patch& p) { return p.box.height >= 20 && p.box.width >= 40; });
    ASSERT_TRUE(tab) << "no Encoding tab";
    ASSERT_TRUE(ClickInWindow(window, tab->x + tab->width / 2, tab->y + tab->height / 2));

    // Its list opens, in the dialog's colours, and every entry reads.
    ExpectCodecListReadable(window, kListFill, "desktop", "codec-list");

    // The codec choice: the first wide control of the Encoding page in the lists' fill. Three
    // turns of the wheel over it go from H.264 past H.264 YouTube and H.264 RGB to H.265.
    const auto codecChoice = WaitForPatch(
        window, [&](Rgb c) { return c == kListFill; }, 60, 400,
        [](const Patch& p) { return p.box.width >= 200 && p.box.height >= 20; });
    ASSERT_TRUE(codecChoice) << "no codec choice on the Encoding page";
    ASSERT_TRUE(ScrollInWindow(window, codecChoice->x + codecChoice->width / 2,
                               codecChoice->y + codecChoice->height / 2, 3, true));
    ASSERT_TRUE(ClickOk(window));
    const DesktopResult result = ReadResult(*run);
    ASSERT_EQ(result.exitCode, 0);
    ASSERT_TRUE(result.hasResultLine) << result.errors;
    EXPECT_EQ(result.description, "H265 Q=70 S=5");

    // The identifier is all an export needs to follow those settings.
    const fs::path clip = scratch / "clip.mov";
    ProgramRun host({std::string(TVX_BIN_DIR) + "/tvx-ppro-host", "--out", clip.string(),
                     "--params-id", result.identifier, "--width", "64", "--height", "64",
                     "--frames", "3", "--audio", "0"},
                    {{"XDG_CONFIG_HOME", configHome.string()}}, NextRunFolder());
    ASSERT_EQ(host.Wait(120s), 0) << host.Errors();
    ProgramRun probe({TVX_FFPROBE_PATH, "-v", "error", "-select_streams", "v:0", "-show_entries",
                      "stream=codec_name", "-of", "default=nw=1:nk=1", clip.string()},
                     {}, NextRunFolder());
    ASSERT_EQ(probe.Wait(60s), 0) << probe.Errors();
    EXPECT_EQ(probe.Output(), "hevc\n");
}

TEST(DesktopNoDisplayTest, ItSaysSoAndPrintsTheDefaults) {
    ScratchFolder scratch("tvx-desktop");
    auto environment = GuiEnvironment(MakeConfigHome(scratch));
    environment["DISPLAY"] = "";
    environment["WAYLAND_DISPLAY"] = "";
    ProgramRun run({kProgram}, environment, scratch.Path());
    const DesktopResult result = ReadResult(run);

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.errors.rfind(kDesktopBanner, 0), 0u) << result.errors;
    EXPECT_NE(result.errors.find(kDesktopDefaultsNotice), std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find(std::string(kCodecDialogNeedsDisplay) + "\n"), std::string::npos)
        << result.errors;
    EXPECT_TRUE(result.errors.ends_with(DefaultResultLine())) << result.errors;
}

TEST(DesktopDescriptionTest, ATextTheNarrowEncodingCannotHoldGivesAnEmptyDescription) {
    // This process never set a locale: the toolkit's narrow conversion is plain ASCII.
    EXPECT_EQ(NarrowDescription("H264 Q=70 S=5"), "H264 Q=70 S=5");
    EXPECT_EQ(NarrowDescription(wxString::FromUTF8("ProRes \xE2\x86\x92 4444")), "");
}

} // namespace
