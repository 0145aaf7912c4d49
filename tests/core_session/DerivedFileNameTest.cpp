// The names of a render's own files beside its output: they fit the file system, stay apart from
// each other and from every file the user has.

#include "core/session/DerivedFileName.h"

#include "SessionFixture.h"
#include "core/session/EncodeLogFile.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

using tvx::FitFileName;
using tvx::UnusedDerivedPath;

struct FitCase {
    const char* name;
    std::string base, mark, suffix;
    size_t limit;
    std::string expected; // "" when only the length and the ending are checked
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

class FitName : public testing::TestWithParam<FitCase> {};

TEST_P(FitName, FitsAndKeepsItsEnding) {
    const FitCase& c = GetParam();
    const std::string fitted = FitFileName(c.base, c.mark, c.suffix, c.limit);
    EXPECT_LE(fitted.size(), c.limit);
    EXPECT_TRUE(fitted.ends_with(c.mark + c.suffix)) << fitted;
    if (!c.expected.empty()) {
        EXPECT_EQ(fitted, c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, FitName,
    testing::Values(FitCase{"ShortStaysAsItIs", "clip.mov", "", ".audio.wav", 255,
                            "clip.mov.audio.wav"},
                    FitCase{"MarkBeforeTheSuffix", "clip", "-2", "_0.log", 255, "clip-2_0.log"},
                    FitCase{"ExactlyAtTheLimit", std::string(251, 'n'), "", ".log", 255,
                            std::string(251, 'n') + ".log"},
                    FitCase{"OneByteOverIsCut", std::string(252, 'n'), "", ".log", 255, ""},
                    FitCase{"LongWithMark", std::string(251, 'n'), "-12", ".audio.wav", 255, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FitNameCut, TwoLongNamesWithTheSameBeginningStayApart) {
    const std::string a = std::string(250, 'n') + "a.mov";
    const std::string b = std::string(250, 'n') + "b.mov";
    const std::string fa = FitFileName(a, "", ".audio.wav", 255);
    const std::string fb = FitFileName(b, "", ".audio.wav", 255);
    EXPECT_EQ(fa.size(), 255u);
    EXPECT_NE(fa, fb);
    EXPECT_EQ(fa, FitFileName(a, "", ".audio.wav", 255)) << "the same name every time";
}

TEST(FitNameCut, NeverCutsACharacterInTwo) {
    std::string base;
    for (int i = 0; i < 90; ++i)
        base += "\xE5\xB0\x8F"; // three bytes each
    const std::string fitted = FitFileName(base, "", ".audio.wav", 255);
    EXPECT_LE(fitted.size(), 255u);
    const size_t kept = fitted.find('~');
    ASSERT_NE(kept, std::string::npos);
    EXPECT_EQ(kept % 3, 0u) << "cut inside a character";
}

TEST(FreePath, TakesTheFirstNameNoFileHas) {
    std::set<std::string> taken = {"/out/clip.mov.log", "/out/clip.mov-1.log"};
    auto isTaken = [&](const std::string& path) { return taken.count(path) > 0; };
    EXPECT_EQ(UnusedDerivedPath("/out", "clip.mov", ".log", 255, isTaken), "/out/clip.mov-2.log");
    EXPECT_EQ(UnusedDerivedPath("/out/", "clip", "_0.log", 255, isTaken), "/out/clip_0.log");
}

// An earlier encode log at the name is replaced; anything else there keeps its name, and the
// log takes the first numbered name that is free or holds an earlier log.
struct LogNameCase {
    const char* name;
    const char* atTheName; // "log", "notes", "link to log", "folder"
    std::string expected;
};

void PrintTo(const LogNameCase& c, std::ostream* os) {
    *os << c.name;
}

class EncodeLogName : public testing::TestWithParam<LogNameCase> {};

TEST_P(EncodeLogName, ReplacesOnlyAnEarlierLog) {
    const LogNameCase& c = GetParam();
    tvx::test::ScratchFolder folder{"tvx-session"};
    const std::string log = std::string(tvx::kEncodeLogOpening) + "Tests (1.0) \n";
    std::ofstream(folder / "elsewhere.log", std::ios::binary) << log;
    const std::string what = c.atTheName;
    const auto at = folder / "clip.mov.log";
    if (what == "log")
        std::ofstream(at, std::ios::binary) << log;
    else if (what == "notes")
        std::ofstream(at, std::ios::binary) << "\n-----\nmy notes\n";
    else if (what == "link to log")
        std::filesystem::create_symlink(folder / "elsewhere.log", at);
    else if (what == "folder")
        std::filesystem::create_directory(at);
    // An earlier log under the first numbered name is taken in place of a second number.
    std::ofstream(folder / "clip.mov-1.log", std::ios::binary) << log;

    const tvx::ReservedDerivedPath chosen =
        tvx::ReserveDerivedPathOnDisk(folder.Path().string(), "clip.mov", ".log", tvx::IsEncodeLog);
    EXPECT_EQ(chosen.error, 0);
    EXPECT_EQ(chosen.path, (folder.Path() / c.expected).string());
    // Only a name that was free is reserved; an earlier log is replaced where it lies.
    EXPECT_EQ(chosen.reservation.Held(), what.empty());
}

INSTANTIATE_TEST_SUITE_P(AtTheName, EncodeLogName,
                         testing::Values(LogNameCase{"Nothing", "", "clip.mov.log"},
                                         LogNameCase{"EarlierLog", "log", "clip.mov.log"},
                                         LogNameCase{"UsersNotes", "notes", "clip.mov-1.log"},
                                         LogNameCase{"LinkToALog", "link to log", "clip.mov-1.log"},
                                         LogNameCase{"Folder", "folder", "clip.mov-1.log"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two renders that choose at the same moment never get one name: the first holds it from the
// moment it chose it, before anything is written there.
TEST(ReservedName, IsNeverChosenTwice) {
    tvx::test::ScratchFolder folder{"tvx-session"};
    const std::string at = folder.Path().string();
    tvx::ReservedDerivedPath first = tvx::ReserveDerivedPathOnDisk(at, "a", "_0.log");
    tvx::ReservedDerivedPath second = tvx::ReserveDerivedPathOnDisk(at, "a", "_0.log");
    EXPECT_EQ(first.path, at + "/a_0.log");
    EXPECT_EQ(second.path, at + "/a-1_0.log");
    EXPECT_TRUE(first.reservation.Held());
    EXPECT_TRUE(second.reservation.Held());
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"a-1_0.log", "a_0.log"}));
}

// A reservation that ends unused leaves nothing; a file its render wrote stays, as does a file
// someone put in its place.
TEST(ReservedName, EndsWithoutTrace) {
    tvx::test::ScratchFolder folder{"tvx-session"};
    const std::string at = folder.Path().string();
    const std::string opening = "opening\n";
    {
        tvx::ReservedDerivedPath unused =
            tvx::ReserveDerivedPathOnDisk(at, "clip.mov", ".log", {}, opening);
        EXPECT_EQ(tvx::test::ReadFile(unused.path), opening);
        tvx::ReservedDerivedPath written = tvx::ReserveDerivedPathOnDisk(at, "clip", "_0.log");
        std::ofstream(written.path, std::ios::binary) << "the encoder's report\n";
        tvx::ReservedDerivedPath replaced = tvx::ReserveDerivedPathOnDisk(at, "clip", "_1.log");
        std::filesystem::remove(replaced.path);
        std::ofstream(replaced.path, std::ios::binary); // empty, but not the reserved file
    }
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"clip_0.log", "clip_1.log"}));
}

// A folder that takes no new file gives its reason at once, without trying numbered names.
TEST(ReservedName, FolderThatTakesNoFileGivesTheReason) {
    tvx::test::ScratchFolder folder{"tvx-session"};
    const std::string missing = (folder.Path() / "missing").string();
    const tvx::ReservedDerivedPath chosen = tvx::ReserveDerivedPathOnDisk(missing, "a", "_0.log");
    EXPECT_EQ(chosen.error, ENOENT);
    EXPECT_EQ(chosen.path, missing + "/a_0.log");
    EXPECT_FALSE(chosen.reservation.Held());
}

} // namespace
