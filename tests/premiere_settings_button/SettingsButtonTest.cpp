// The settings button of the exporter, pressed by tvx-ppro-host as Premiere Pro presses it: the
// answer, the bytes the host keeps afterwards, and the dialog in between, driven from outside.
// Every run must also leave the host's suites and memory balanced (its exit code says so).

#include "core/model/tvxOS.h"
#include "tests/shared/DialogOnOwnScreen.h"
#include "tests/shared/ExporterTestSupport.h"
#include "tests/shared/OutsideDriver.h"
#include "ui/dialog/ShowCodecDialog.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;
using namespace tvx::test;

namespace {

const std::string kTitle = "Tessavox 1.12.2 for Premiere Pro";
const std::string kButton = "ADBEVideoCodecPrefsButton";
const std::string kHost = std::string(TVX_BIN_DIR) + "/tvx-ppro-host";
const std::string kCancelled = "press " + kButton + " answered 29\n";
const std::string kStored = "press " + kButton + " answered 2\n";

// Settings a user confirmed earlier (ProRes 422 HQ, quality 55, ...), as the host keeps them.
std::string ConfirmedBytes(size_t count = tvxOS::Size) {
    const std::vector<std::uint8_t> bytes = Bytes(CustomRecord(), count);
    return std::string(bytes.begin(), bytes.end());
}

tvxOS RecordOf(const std::string& bytes) {
    return RecordFrom(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

bool IsWholeStampedRecord(const std::string& bytes) {
    return bytes.size() == tvxOS::Size && IsStamped(RecordOf(bytes));
}

// The bytes --print-record wrote: hex pairs after the answer lines ("none" when no button).
std::string PrintedRecord(const std::string& output) {
    std::string bytes;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("answered") != std::string::npos ||
            line.find("never ran") != std::string::npos)
            continue;
        std::istringstream pairs(line);
        std::string pair;
        while (pairs >> pair)
            bytes += static_cast<char>(std::stoi(pair, nullptr, 16));
    }
    return bytes;
}

class SettingsButtonTest : public OutsideWindowTest {
protected:
    SettingsButtonTest() : OutsideWindowTest("tvx-button") {}

    // The host holding `held` as the button's data, pressing it (with `extra` options), and
    // printing what it holds afterwards.
    std::unique_ptr<ProgramRun> Press(const std::string& held, std::vector<std::string> extra = {},
                                      std::map<std::string, std::string> environment = {}) {
        const fs::path heldFile = scratch / "held.bin";
        WriteFile(heldFile, held);
        std::vector<std::string> argv = {kHost,     "--held-record", heldFile.string(),
                                         "--press", kButton,         "--print-record"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        auto merged = GuiEnvironment(configHome);
        for (const auto& [name, value] : environment)
            merged[name] = value;
        auto run = std::make_unique<ProgramRun>(argv, merged, NextRunFolder());
        EXPECT_TRUE(run->Started());
        return run;
    }

    unsigned long Dialog(ProgramRun& run) {
        const unsigned long window = FindWindow(kTitle, run.Pid());
        if (window == 0)
            ADD_FAILURE() << "no window \"" << kTitle << "\"; host said:\n" << run.Errors();
        else
            EXPECT_TRUE(FocusWindow(window));
        return window;
    }

    // Presses with `held`, then Esc (or OK); the host's output once it has ended cleanly.
    std::string PressAndClose(const std::string& held, bool ok) {
        auto run = Press(held);
        const unsigned long window = Dialog(*run);
        if (window == 0)
            return {};
        if (ok)
            EXPECT_TRUE(ClickOk(window)) << "no OK button in the dialog's bottom bar";
        else
            EXPECT_TRUE(PressKey("Escape"));
        EXPECT_EQ(run->Wait(60s), 0) << run->Errors();
        return run->Output();
    }
};

TEST_F(SettingsButtonTest, EscapeAnswers29AndKeepsTheStoredBytes) {
    const std::string held = ConfirmedBytes();
    const std::string output = PressAndClose(held, false);
    EXPECT_NE(output.find(kCancelled), std::string::npos) << output;
    EXPECT_EQ(PrintedRecord(output), held);
}

TEST_F(SettingsButtonTest, OkStoresAStampedWholeRecordAndAnswers2) {
    const std::string output = PressAndClose(ConfirmedBytes(), true);
    EXPECT_NE(output.find(kStored), std::string::npos) << output;
    const std::string stored = PrintedRecord(output);
    ASSERT_EQ(stored.size(), tvxOS::Size);
    EXPECT_TRUE(IsWholeStampedRecord(stored));
    // Nothing was changed in the dialog: the confirmed settings come back.
    const tvxOS record = RecordOf(stored);
    EXPECT_EQ(record.Get(tvxOS::SlotCodecKind), 7u);
    EXPECT_EQ(record.Get(tvxOS::SlotQuality), 55u);
    EXPECT_EQ(record.Get(tvxOS::SlotSpeed), 2u);
    EXPECT_EQ(record.Get(tvxOS::SlotHapChunks), 4u);
    EXPECT_EQ(record.Get(tvxOS::SlotBitDepth), 2u);
    EXPECT_EQ(record.Get(tvxOS::SlotRecordReset), 0u);
    EXPECT_NE(ReadFile(ConfigFileIn(configHome)).find("\nversion=11202\n"), std::string::npos);
}

// The button pressed on a 1280x720 screen with a window manager and a 12-point font, for a
// preset that holds no settings yet (H.264, the tallest page): the dialog (Premiere Pro's keeps
// itself above the host) lies on the screen with OK, and OK stores the record.
TEST_F(SettingsButtonTest, OnASmallScreenWithALargeFontOkStoresTheRecord) {
    std::unique_ptr<DisplayVariable> display;
    OwnScreenRun screen = ConfirmOnOwnScreen(
        SmallScreenLargeFont(), {kHost, "--press", kButton, "--print-record"}, kTitle, configHome,
        NextRunFolder(), "settings_button", "small-screen-large-font", display);
    ASSERT_NE(screen.run, nullptr);
    EXPECT_EQ(screen.run->Wait(60s), 0) << screen.run->Errors();
    const std::string output = screen.run->Output();
    EXPECT_NE(output.find(kStored), std::string::npos) << output;
    const std::string stored = PrintedRecord(output);
    ASSERT_TRUE(IsWholeStampedRecord(stored));
    EXPECT_EQ(RecordOf(stored).Get(tvxOS::SlotCodecKind), 1u);
}

// Wherever the screen, with or without a window manager, a stored size or none, the dialog the
// button opens is centred.
TEST_F(SettingsButtonTest, OpensCentredOnEveryScreen) {
    ConfirmCentredOnEveryScreen(
        {kHost, "--press", kButton}, kTitle, configHome, [this] { return NextRunFolder(); },
        "settings_button", "placement");
}

// The dialog opens on the Encoding page; its codec list opens in the dialog's colours (the fill
// of its ordinary buttons, palette colour 8) and every entry reads.
TEST_F(SettingsButtonTest, TheCodecListOpensReadable) {
    auto run = Press(ConfirmedBytes());
    const unsigned long window = Dialog(*run);
    ASSERT_NE(window, 0u);
    ExpectCodecListReadable(window, Rgb{26, 26, 26}, "settings_button", "codec-list");
    ASSERT_TRUE(FocusWindow(window));
    ASSERT_TRUE(PressKey("Escape"));
    EXPECT_EQ(run->Wait(60s), 0) << run->Errors();
    EXPECT_NE(run->Output().find(kCancelled), std::string::npos) << run->Output();
}

TEST_F(SettingsButtonTest, ASecondPressWhileTheDialogIsOpenIsRefused) {
    auto run = Press(ConfirmedBytes(), {"--press-while-open", kButton});
    const unsigned long window = Dialog(*run);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(run->WaitForOutput("press-while-open " + kButton + " answered 29\n", 30s))
        << run->Output() << run->Errors();
    EXPECT_EQ(CountWindows(kTitle, run->Pid()), 1);
    ASSERT_TRUE(FocusWindow(window));
    ASSERT_TRUE(PressKey("Escape"));
    EXPECT_EQ(run->Wait(60s), 0) << run->Errors();
    EXPECT_NE(run->Output().find(kCancelled), std::string::npos) << run->Output();
}

TEST_F(SettingsButtonTest, APressAfterCancelOpensTheDialogAgain) {
    auto run = Press(ConfirmedBytes(), {"--press", kButton});
    ASSERT_NE(Dialog(*run), 0u);
    ASSERT_TRUE(PressKey("Escape"));
    // The first press is over (its toolkit shut down) before the second one opens anything.
    ASSERT_TRUE(run->WaitForOutput(kCancelled, 30s)) << run->Output() << run->Errors();
    const unsigned long again = Dialog(*run);
    ASSERT_NE(again, 0u);
    ASSERT_TRUE(ClickOk(again));
    EXPECT_EQ(run->Wait(60s), 0) << run->Errors();
    EXPECT_NE(run->Output().find(kStored), std::string::npos) << run->Output();
    EXPECT_TRUE(IsWholeStampedRecord(PrintedRecord(run->Output())));
}

// Data of another size than the record's, as the host may hold it: a short record of an older
// build (its checksum over its 88 payload bytes) and an After Effects handle with more behind it.
struct HeldCase {
    const char* name;
    std::string bytes;
};

void PrintTo(const HeldCase& c, std::ostream* out) {
    *out << c.name << " (" << c.bytes.size() << " bytes)";
}

std::string ShortRecord() {
    tvxOS r = CustomRecord();
    r.Set(tvxOS::SlotChecksum, ParamsChecksum(r.data() + 8, 88));
    const std::vector<std::uint8_t> bytes = Bytes(r, 96);
    return std::string(bytes.begin(), bytes.end());
}

std::string LongerData() {
    return ConfirmedBytes() + std::string(736, '\xCC');
}

class HeldDataTest : public SettingsButtonTest, public testing::WithParamInterface<HeldCase> {};

TEST_P(HeldDataTest, EscapeKeepsTheBytesAndOkStoresAWholeRecord) {
    const std::string& held = GetParam().bytes;
    const std::string cancelled = PressAndClose(held, false);
    EXPECT_NE(cancelled.find(kCancelled), std::string::npos) << cancelled;
    EXPECT_EQ(PrintedRecord(cancelled), held) << "a Cancel changed what the host holds";

    const std::string confirmed = PressAndClose(held, true);
    EXPECT_NE(confirmed.find(kStored), std::string::npos) << confirmed;
    const std::string stored = PrintedRecord(confirmed);
    EXPECT_EQ(stored.size(), tvxOS::Size);
    EXPECT_TRUE(IsWholeStampedRecord(stored));
}

INSTANTIATE_TEST_SUITE_P(Sizes, HeldDataTest,
                         testing::Values(HeldCase{"Short96", ShortRecord()},
                                         HeldCase{"Long1000", LongerData()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsButtonTest, AHostThatRefusesTheRecordGets29) {
    const std::string held = ConfirmedBytes();
    auto run = Press(held, {"--refuse-record-store"});
    const unsigned long window = Dialog(*run);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(ClickOk(window));
    EXPECT_EQ(run->Wait(60s), 0) << run->Errors();
    EXPECT_NE(run->Output().find(kCancelled), std::string::npos) << run->Output();
    EXPECT_EQ(PrintedRecord(run->Output()), held);
}

TEST(SettingsButtonNoDisplayTest, Answers29AndStoresNothing) {
    ScratchFolder scratch("tvx-button");
    const std::string held = ConfirmedBytes();
    WriteFile(scratch / "held.bin", held);
    auto environment = GuiEnvironment(MakeConfigHome(scratch));
    environment["DISPLAY"] = "";
    environment["WAYLAND_DISPLAY"] = "";
    ProgramRun run({kHost, "--held-record", (scratch / "held.bin").string(), "--press", kButton,
                    "--press", kButton, "--print-record"},
                   environment, scratch.Path());
    EXPECT_EQ(run.Wait(60s), 0) << run.Errors();
    const std::string output = run.Output();
    // Twice: a failed start leaves nothing behind that would change the second press.
    EXPECT_TRUE(run.WaitForOutput(kCancelled, 0s, 2)) << output;
    EXPECT_EQ(PrintedRecord(output), held);
    EXPECT_NE(run.Errors().find(kCodecDialogNeedsDisplay), std::string::npos) << run.Errors();
}

} // namespace
