// The Composition-menu commands without a display: "Describe Codecs in RQ Comments" over a
// queue kept in a file, the update-menu hook, and the Settings command and the format options
// on a render node, where they must show nothing, say why and leave every book balanced.

#include "AeQueueSupport.h"
#include "ui/dialog/ShowCodecDialog.h"

namespace {

using namespace tvx::test;
using namespace tvx::test::output_module;

class HeadlessQueueTest : public testing::Test {
protected:
    HeadlessQueueTest()
        : scratch("tvx-aemenu"), configHome(MakeConfigHome(scratch)),
          queue(scratch, configHome, false) {}

    Finished Describe(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"menu", "describe", "--queue", queue.Path()};
        args.insert(args.end(), extra.begin(), extra.end());
        return queue.Run(args);
    }

    ScratchFolder scratch;
    std::filesystem::path configHome;
    AeQueue queue;
};

// Texts of another plug-in whose format name starts as ours does (the command goes by it).
std::string Utf8Info() {
    return "é 漢字 😀 end";
}

TEST_F(HeadlessQueueTest, DescribeWritesEachItemsCodecSummary) {
    const std::string longInfo(200, 'a');
    queue.Add({"--comment", "was here"});
    queue.Add({"--module", "mov", "--module", "mp4", "--codec", "3"});
    queue.Add({"--module", "Other Format:its own info", "--comment", "user's note"});
    queue.Add({"--module", "Other Format:x", "--module", "mov", "--comment", "replaced"});
    queue.Add({"--module", "Tessavox Elsewhere:" + longInfo});
    queue.Add({"--module", "Tessavox Elsewhere:" + Utf8Info() + "\nsecond line"});
    queue.Add({"--module", "Tessavox Elsewhere:\nthe first line is empty", "--comment", "old"});
    queue.Add({"--module", "tessavox lower:case matters", "--comment", "stays"});

    const Finished described = Describe();
    EXPECT_EQ(described.exitCode, 0) << described.errors;
    // The command leaves handled as the host passed it.
    EXPECT_NE(described.out.find("describe answered 0, handled 0\n"), std::string::npos)
        << described.out;

    const std::vector<std::string> expected = {
        kDefaultDescription,
        kDefaultDescription + " && H265 Q=70 S=5",
        "user's note",
        kDefaultDescription,
        std::string(127, 'a'),
        Utf8Info(),
        "",
        "stays",
    };
    EXPECT_EQ(queue.Comments(), expected);
}

TEST_F(HeadlessQueueTest, AnInfoOf127CharactersAfterWideOnesIsNeverCut) {
    // 126 ASCII characters, then an emoji (two UTF-16 units, four UTF-8 bytes), then more: the
    // 127th character is the emoji, whole.
    const std::string info = std::string(126, 'b') + "😀" + "cdef";
    queue.Add({"--module", "Tessavox Elsewhere:" + info});
    EXPECT_EQ(Describe().exitCode, 0);
    EXPECT_EQ(queue.Comments(), std::vector<std::string>{std::string(126, 'b') + "😀"});
}

// The queue's length: from 4096 items on the command walks nothing.
struct LengthCase {
    int items;
    bool described;
};

void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << c.items << " items";
}

class QueueLengthTest : public HeadlessQueueTest, public testing::WithParamInterface<LengthCase> {};

TEST_P(QueueLengthTest, DescribesOnlyQueuesShorterThan4096) {
    queue.Add({"--module", "Tessavox Elsewhere:new text", "--comment", "kept", "--copies",
               std::to_string(GetParam().items)});
    const Finished described = Describe();
    EXPECT_EQ(described.exitCode, 0) << described.errors;
    const std::vector<std::string> comments = queue.Comments();
    ASSERT_EQ(comments.size(), std::size_t(GetParam().items));
    const std::string expected = GetParam().described ? "new text" : "kept";
    EXPECT_EQ(std::count(comments.begin(), comments.end(), expected), GetParam().items);
}

INSTANTIATE_TEST_SUITE_P(Lengths, QueueLengthTest,
                         testing::Values(LengthCase{4095, true}, LengthCase{4096, false}),
                         [](const auto& info) { return std::to_string(info.param.items); });

TEST_F(HeadlessQueueTest, AFailingHostCallEndsTheCommandWithItsError) {
    // Item 1 holds two of ours (texts asked for twice), item 2 the third ask.
    queue.Add({"--module", "mov", "--module", "mp4", "--comment", "before"});
    queue.Add({"--comment", "before"});
    queue.Add({"--comment", "before"});
    const Finished described = Describe({"--fail", "AEGP_GetExtraOutputModuleInfo@3"});
    EXPECT_EQ(described.exitCode, 1) << described.errors;
    EXPECT_NE(described.out.find("describe answered 17"), std::string::npos) << described.out;
    EXPECT_EQ(described.errors.find("unbalanced"), std::string::npos) << described.errors;
    const std::vector<std::string> expected = {kDefaultDescription + " && " + kDefaultDescription,
                                               "before", "before"};
    EXPECT_EQ(queue.Comments(), expected);
}

// Every host call of the command failing in turn, on a queue whose modules only the command asks
// about (other plug-ins' modules named like ours): the error comes back, the books balance (every
// text handle obtained is unlocked and freed), and only items finished before it are described.
struct FailureCase {
    const char* name;
    const char* fail;
    bool firstItemDescribed;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class DescribeFailureTest : public HeadlessQueueTest,
                            public testing::WithParamInterface<FailureCase> {};

TEST_P(DescribeFailureTest, ReturnsTheErrorAndLeavesNothingHeld) {
    queue.Add({"--module", "Tessavox Elsewhere:first", "--comment", "before", "--copies", "2"});
    const Finished described = Describe({"--fail", GetParam().fail});
    EXPECT_EQ(described.exitCode, 1) << described.out << described.errors;
    EXPECT_NE(described.out.find("describe answered 17"), std::string::npos) << described.out;
    EXPECT_EQ(described.errors.find("unbalanced"), std::string::npos) << described.errors;
    const std::vector<std::string> expected = {GetParam().firstItemDescribed ? "first" : "before",
                                               "before"};
    EXPECT_EQ(queue.Comments(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    HostCalls, DescribeFailureTest,
    testing::Values(FailureCase{"ItemCount", "AEGP_GetNumRQItems", false},
                    FailureCase{"SecondItem", "AEGP_GetRQItemByIndex@2", true},
                    FailureCase{"ModuleCount", "AEGP_GetNumOutputModulesForRQItem", false},
                    FailureCase{"Module", "AEGP_GetOutputModuleByIndex", false},
                    FailureCase{"Texts", "AEGP_GetExtraOutputModuleInfo", false},
                    FailureCase{"InfoSize", "AEGP_GetMemHandleSize@2", false},
                    FailureCase{"InfoLock", "AEGP_LockMemHandle@2", false},
                    FailureCase{"FormatFree", "AEGP_FreeMemHandle@1", false},
                    FailureCase{"InfoUnlock", "AEGP_UnlockMemHandle@2", false},
                    FailureCase{"SecondComment", "AEGP_SetComment@2", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeadlessQueueTest, UpdateMenuEnablesBothCommandsAndNeverTheSeparator) {
    const Finished updated = queue.Run({"menu", "update"});
    EXPECT_EQ(updated.exitCode, 0) << updated.errors;
    EXPECT_NE(updated.out.find("update answered 0\n"
                               "update: menu item \"-\": untouched\n"
                               "update: menu item \"Tessavox Settings\": enabled\n"
                               "update: menu item \"Describe Codecs in RQ Comments\": enabled\n"),
              std::string::npos)
        << updated.out;
}

TEST_F(HeadlessQueueTest, UpdateMenuStopsAtTheFirstFailure) {
    const Finished updated = queue.Run({"menu", "update", "--fail", "AEGP_EnableCommand"});
    EXPECT_EQ(updated.exitCode, 1) << updated.errors;
    EXPECT_NE(updated.out.find("update answered 17\n"), std::string::npos) << updated.out;
    EXPECT_NE(updated.out.find("\"Tessavox Settings\": untouched"), std::string::npos)
        << updated.out;
}

TEST_F(HeadlessQueueTest, SettingsCommandWithoutADisplayIsHandledAndShowsNothing) {
    // Twice in one run: a failed start leaves nothing that would change the second.
    const Finished chosen = queue.Run({"menu", "settings", "--reenter", "update"});
    EXPECT_EQ(chosen.exitCode, 0) << chosen.errors;
    EXPECT_NE(chosen.out.find("settings answered 0, handled 1\n"), std::string::npos) << chosen.out;
    EXPECT_NE(chosen.out.find("reenter update never ran\n"), std::string::npos) << chosen.out;
    EXPECT_NE(chosen.errors.find(kCodecDialogNeedsDisplay), std::string::npos) << chosen.errors;
    // The open flag was cleared: the menu item is not left greyed out.
    const Finished updated = queue.Run({"menu", "update"});
    EXPECT_NE(updated.out.find("\"Tessavox Settings\": enabled"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(ConfigFileIn(configHome)) &&
                 ReadFile(ConfigFileIn(configHome)).empty());
}

TEST_F(HeadlessQueueTest, OptionsWithoutADisplayHandBackTheSameOptions) {
    queue.Add({"--codec", "7"});
    const auto before = queue.Show();
    ASSERT_EQ(before.size(), 1u);
    const Finished opened =
        queue.Run({"options", "--queue", queue.Path(), "--item", "1", "--module", "1"});
    EXPECT_EQ(opened.exitCode, 0) << opened.errors;
    EXPECT_NE(opened.out.find("options answered 0, user interacted 0\n"), std::string::npos)
        << opened.out;
    EXPECT_NE(opened.errors.find(kCodecDialogNeedsDisplay), std::string::npos) << opened.errors;
    EXPECT_EQ(queue.Show()[0].records, before[0].records);
}

TEST_F(HeadlessQueueTest, ARenderedModuleStillAnswersItsOptions) {
    queue.Add({"--frames", "3", "--audio", "0", "--out", (scratch / "clip.mov").string()});
    const Finished opened = queue.Run(
        {"options", "--queue", queue.Path(), "--item", "1", "--module", "1", "--after-render"});
    EXPECT_EQ(opened.exitCode, 0) << opened.errors;
    EXPECT_TRUE(std::filesystem::exists(scratch / "clip.mov"));
    EXPECT_NE(opened.out.find("options answered 0, user interacted 0\n"), std::string::npos)
        << opened.out;
}

TEST_F(HeadlessQueueTest, OptionsOfAnotherPluginsModuleAreRefused) {
    queue.Add({"--module", "Other Format:x"});
    const Finished opened =
        queue.Run({"options", "--queue", queue.Path(), "--item", "1", "--module", "1"});
    EXPECT_EQ(opened.exitCode, 1);
    EXPECT_NE(opened.errors.find("is not a Tessavox output module"), std::string::npos)
        << opened.errors;
}

} // namespace
