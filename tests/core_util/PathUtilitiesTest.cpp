/*
 * Tests the path helpers of an export. FixOutputPath cuts a path at the last marker in its file
 * name, can put a new extension there and can drop text before a drive pattern.
 * RemoveForbiddenFileNameChars drops characters a file name cannot hold, and
 * CreateDirectoryChecked makes a single folder level. OpenInShell hands the folder of a path to
 * the desktop opener, which a recorder replaces during the test.
 */
#include "core/util/CreateDirectoryChecked.h"
#include "core/util/FixOutputPath.h"
#include "core/util/OpenInShell.h"
#include "core/util/RemoveForbiddenFileNameChars.h"
#include "platform/DesktopOpen.h"
#include "tests/shared/ScratchFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// One FixOutputPath row: the path, the marker, the drive-trim switch, the new extension (empty
// keeps none), the expected output and whether the marker was found.
struct FixCase {
    const char* name;
    const char* path;
    const char* marker;
    bool trimToDrive;
    const char* newExtension;
    const char* output;
    bool found;
};

void PrintTo(const FixCase& c, std::ostream* os) {
    *os << c.name;
}

class FixOutputPaths : public testing::TestWithParam<FixCase> {};

TEST_P(FixOutputPaths, CutCleanAndTrim) {
    const FixCase& c = GetParam();
    // Starts as "stale" so each row proves the output is always overwritten; when the marker is
    // missing it becomes the path unchanged.
    wxString output = "stale";
    EXPECT_EQ(
        FixOutputPath(wxString::FromUTF8(c.path), output, c.marker, c.trimToDrive, c.newExtension),
        c.found);
    EXPECT_EQ(output.utf8_string(), c.output);
}

// Only the last marker in the file name counts: "/out/a.b.c" gives "/out/a.b.", and
// "/out/clip.mov.mov" with ".mov" and "mp4" gives "/out/clip.mov.mp4". A dot that appears only in
// a folder name is not found, so the path stays whole even when a new extension is asked for. Text
// before "C:/" is dropped only with the switch on, and "/media/c:/" is left as it is.
INSTANTIATE_TEST_SUITE_P(
    Table, FixOutputPaths,
    testing::Values(
        FixCase{"CutAfterMarker", "/out/clip.ext", ".", false, "", "/out/clip.", true},
        FixCase{"MarkerMissingKeepsThePath", "/out/cl|ip", "#", false, "", "/out/cl|ip", false},
        FixCase{"NewExtension", "/out/clip.mov.mov", ".mov", false, "mp4", "/out/clip.mov.mp4",
                true},
        FixCase{"LastOccurrence", "/out/a.b.c", ".", false, "", "/out/a.b.", true},
        FixCase{"DotInFolderIsNotAMarker", "/home/u/my.project/clip", ".", false, "",
                "/home/u/my.project/clip", false},
        FixCase{"DotInFolderWithNewExtension", "/home/u/my.project/clip", ".", false, "mov",
                "/home/u/my.project/clip", false},
        // Only "/" cannot be in a name here: every other character the host gave stays.
        FixCase{"NameKeepsEveryCharacter", "/a:b/x?y*z|\"<>\\.mov", ".", false, "",
                "/a:b/x?y*z|\"<>\\.", true},
        FixCase{"LinuxPathWithColonNotTrimmed", "/media/c:/clip.mov", ".", true, "",
                "/media/c:/clip.", true},
        FixCase{"DrivePatternTrimmed", "junk C:/out/clip.mov", ".", true, "", "C:/out/clip.", true},
        FixCase{"DriveAtStartKept", "C:/out/clip.mov", ".", true, "", "C:/out/clip.", true},
        FixCase{"NoTrimWithoutSwitch", "junk C:/out/clip.mov", ".", false, "", "junk C:/out/clip.",
                true},
        FixCase{"Utf8Name", "/Vidéos/小 clip.mov", ".", false, "gif", "/Vidéos/小 clip.gif", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RemoveForbidden, StripsWindowsForbiddenCharacters) {
    EXPECT_EQ(RemoveForbiddenFileNameChars("a:b?c*.mov"), "abc.mov");
    EXPECT_EQ(RemoveForbiddenFileNameChars("\\/:*?\"<>|"), "");
    EXPECT_EQ(RemoveForbiddenFileNameChars(wxString::FromUTF8("é 100%.mov")),
              wxString::FromUTF8("é 100%.mov"));
}

// An existing folder counts as success; a missing parent fails because only one level is made; a
// file already at the path fails too, and text carries the message with the path.
TEST(CreateDirectory, NewExistingAndFailing) {
    tvx::test::ScratchFolder folder{"tvx-util-test"};
    const wxString fresh = wxString::FromUTF8((folder.Path() / "new").string());
    DirectoryResult result = CreateDirectoryChecked(fresh);
    EXPECT_EQ(result.failed, 0);
    EXPECT_TRUE(result.text.empty());
    EXPECT_TRUE(fs::is_directory(folder.Path() / "new"));
    EXPECT_EQ(CreateDirectoryChecked(fresh).failed, 0) << "an existing folder is a success";

    const wxString deep = wxString::FromUTF8((folder.Path() / "a" / "b").string());
    result = CreateDirectoryChecked(deep);
    EXPECT_EQ(result.failed, 1) << "one level only";
    EXPECT_EQ(result.text, "Impossible to create Directory at : " + deep);

    std::ofstream(folder.Path() / "file") << "x";
    EXPECT_EQ(CreateDirectoryChecked(wxString::FromUTF8((folder.Path() / "file").string())).failed,
              1);
}

// Swaps in an opener that records each target and returns true; the destructor restores the
// previous opener even when an ASSERT ends the test early.
class OpenRecorder {
public:
    OpenRecorder() {
        previous = tvx::SetDesktopOpener([this](const std::string& target) {
            targets.push_back(target);
            return true;
        });
    }
    ~OpenRecorder() { tvx::SetDesktopOpener(std::move(previous)); }
    std::vector<std::string> targets;

private:
    tvx::DesktopOpener previous;
};

// A file path opens its folder with a trailing slash. With the second argument true, the whole
// path is made as folders, "still" included, yet only the folder part up to the last slash is
// opened. A text with no folder part, "-rf", opens "./" and is never passed on as it is.
TEST(OpenInShell, OpensTheFolderOfThePath) {
    tvx::test::ScratchFolder folder{"tvx-util-test"};
    OpenRecorder opened;
    const std::string base = folder.Path().string();
    OpenInShell(wxString::FromUTF8(base + "/clip.mov"), false);
    OpenInShell(wxString::FromUTF8(base + "/made/"), true);
    OpenInShell(wxString::FromUTF8(base + "/made/deeper/still"), true);
    OpenInShell("-rf", false);
    EXPECT_EQ(opened.targets, (std::vector<std::string>{base + "/", base + "/made/",
                                                        base + "/made/deeper/", "./"}));
    EXPECT_TRUE(fs::is_directory(folder.Path() / "made"));
    EXPECT_TRUE(fs::is_directory(folder.Path() / "made" / "deeper" / "still"));
}

} // namespace
