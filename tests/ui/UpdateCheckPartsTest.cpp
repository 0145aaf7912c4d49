// The update check's pieces that need no window: the build number, the archive entry, the
// daily stamp and the notice's seven-day gate.

#include "ZipFixture.h"
#include "tests/shared/ScratchFolder.h"
#include "ui/update/LatestBuild.h"
#include "ui/update/UpdateNotice.h"
#include "ui/update/UpdateStamp.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <wx/mstream.h>

namespace fs = std::filesystem;
using tvx::test::dialog::BuildZip;
using tvx::test::dialog::ZipItem;

namespace {

// name is the test's suffix and its printed label. build is the expected result, with 0 meaning
// the text yields no build.
struct ParseCase {
    const char* name;
    std::string text;
    std::uint32_t build;
};

// When a case fails, gtest prints the parameter through this function. Printing only the name
// keeps texts such as the 40 nines out of the report.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class ParseLatestBuildTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseLatestBuildTest, DecimalNumberAtTheStart) {
    EXPECT_EQ(ParseLatestBuild(GetParam().text), GetParam().build);
}

// The cases pin the parser down. Leading blanks, tabs and line ends are skipped, and digits stop
// at the first non-digit. A sign, letters or empty text give 0. 4294967295 is the largest accepted
// value. 4294967296 and forty 9s both give 0: the forty 9s would not wrap to 0, so overflow must
// be detected rather than truncated.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseLatestBuildTest,
    testing::Values(ParseCase{"with_line_end", "545\n", 545}, ParseCase{"plain", "544", 544},
                    ParseCase{"leading_blanks", " \t\r\n 546", 546},
                    ParseCase{"text_after_digits", "547 (2024-05-01)\nnotes", 547},
                    ParseCase{"letters", "abc", 0}, ParseCase{"empty", "", 0},
                    ParseCase{"sign", "-545", 0}, ParseCase{"largest", "4294967295", 4294967295u},
                    ParseCase{"overflow", "4294967296", 0},
                    ParseCase{"long_overflow", std::string(40, '9'), 0},
                    ParseCase{"leading_zeroes", "000545", 545}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// The archive is read from memory through a 4096-byte buffer. The callback always returns true,
// which lets the read go on.
std::uint32_t ReadFrom(const std::string& archive, const char* entry = "Tessavox.txt") {
    wxMemoryInputStream input(archive.data(), archive.size());
    char buffer[4096];
    return ReadLatestBuildFromArchive(input, entry, buffer, sizeof buffer, [] { return true; });
}

// readme.txt comes first and holds a different number, so a result of 545 shows the reader matches
// by name and skips other entries.
TEST(ReadLatestBuildTest, EntryAtTheRootIsRead) {
    EXPECT_EQ(ReadFrom(BuildZip({{"readme.txt", "999"}, {"Tessavox.txt", "545\n"}})), 545u);
}

// The same name below a folder gives 0, so only an entry at the archive root counts.
TEST(ReadLatestBuildTest, EntryInsideAFolderIsNotFound) {
    EXPECT_EQ(ReadFrom(BuildZip({{"Changelog/", ""}, {"Changelog/Tessavox.txt", "545\n"}})), 0u);
}

TEST(ReadLatestBuildTest, NameIsCaseSensitive) {
    EXPECT_EQ(ReadFrom(BuildZip({{"tessavox.txt", "545"}})), 0u);
}

// Bytes that are not a zip, and empty input, both give 0.
TEST(ReadLatestBuildTest, NotAnArchiveGivesNothing) {
    EXPECT_EQ(ReadFrom("<html>Not Found</html>"), 0u);
    EXPECT_EQ(ReadFrom(""), 0u);
}

// A callback returning false gives 0 even though the archive holds a valid entry.
TEST(ReadLatestBuildTest, StopsWhenAskedTo) {
    const std::string archive = BuildZip({{"Tessavox.txt", "545"}});
    wxMemoryInputStream input(archive.data(), archive.size());
    char buffer[64];
    EXPECT_EQ(ReadLatestBuildFromArchive(input, "Tessavox.txt", buffer, sizeof buffer,
                                         [] { return false; }),
              0u);
}

// With a 4096-byte buffer the reader should stop after the entry's first block. The 64 KB bound on
// TellI leaves room for read-ahead and is still far below the archive's size.
TEST(ReadLatestBuildTest, LargeEntryIsReadOnlyAsFarAsTheBuffer) {
    // Digits, then 600 KB of letters that barely compress: how much of the archive the reader
    // consumed shows how far into the entry it went.
    std::string content = "545\n";
    // The fixed seed makes the archive identical on every run, so the size assertions below are
    // stable.
    std::mt19937 random(7);
    for (int i = 0; i < 600'000; ++i)
        content += static_cast<char>('a' + random() % 26);
    const std::string archive = BuildZip({{"Tessavox.txt", content}, {"after.txt", "1"}});
    // If the letters had compressed well, the archive would be small and the TellI bound would
    // prove nothing.
    ASSERT_GT(archive.size(), size_t{300'000});
    ASSERT_LT(archive.size(), size_t{1} << 20) << "the fixture must fit the download cap";
    wxMemoryInputStream input(archive.data(), archive.size());
    char buffer[4096];
    EXPECT_EQ(ReadLatestBuildFromArchive(input, "Tessavox.txt", buffer, sizeof buffer,
                                         [] { return true; }),
              545u);
    EXPECT_LT(input.TellI(), wxFileOffset{64 * 1024})
        << "read " << input.TellI() << " of " << archive.size() << " bytes";
}

class StampTest : public testing::Test {
protected:
    // A trailing "/" is added because the stamp path is the folder string followed directly by the
    // file name.
    wxString Folder() const { return wxString::FromUTF8(folder.string() + "/"); }
    static std::int64_t NowMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    // This sets the stamp's modification time to now minus by. A negative duration moves the stamp
    // into the future.
    void AgeStamp(std::chrono::seconds by) {
        const fs::path stamp = GetUpdateStampPath(Folder(), "Tessavox.txt").utf8_string();
        fs::last_write_time(stamp, fs::file_time_type::clock::now() - by);
    }
    tvx::test::ScratchFolder scratch{"tvx-stamp"};
    // folder refers into scratch, which is declared first, so scratch exists before folder is
    // bound to it.
    const fs::path& folder = scratch.Path();
};

// The ".txt" extension is dropped from the entry name, an empty name becomes "unknown", and a name
// without an extension is kept as it is.
TEST_F(StampTest, PathFromTheEntryName) {
    EXPECT_EQ(GetUpdateStampPath(Folder(), "Tessavox.txt"),
              Folder() + "ovUpdateCheck_Tessavox.stamp");
    EXPECT_EQ(GetUpdateStampPath(Folder(), ""), Folder() + "ovUpdateCheck_unknown.stamp");
    EXPECT_EQ(GetUpdateStampPath(Folder(), "Notes"), Folder() + "ovUpdateCheck_Notes.stamp");
}

// The due point lies between 23 hours and 24 hours plus 5 seconds after the stamp: a fresh stamp
// and a 23-hour-old one both hold the check back.
TEST_F(StampTest, OncePerDay) {
    EXPECT_TRUE(UpdateCheckDue(Folder(), "Tessavox.txt", NowMs())) << "no stamp yet";
    TouchUpdateStamp(Folder(), "Tessavox.txt");
    EXPECT_TRUE(fs::is_regular_file(folder / "ovUpdateCheck_Tessavox.stamp"));
    EXPECT_FALSE(UpdateCheckDue(Folder(), "Tessavox.txt", NowMs()));
    AgeStamp(std::chrono::hours(23));
    EXPECT_FALSE(UpdateCheckDue(Folder(), "Tessavox.txt", NowMs()));
    AgeStamp(std::chrono::hours(24) + std::chrono::seconds(5));
    EXPECT_TRUE(UpdateCheckDue(Folder(), "Tessavox.txt", NowMs()));
}

// The stamp is 1 h ahead, so at now + 24 h only 23 h have passed since it and the check is not
// due. At now + 25 h + 5 s, 24 h 5 s have passed and it is. Age is counted from the given time,
// and a future stamp is not treated as expired.
TEST_F(StampTest, StampInTheFutureHoldsTheCheckBack) {
    TouchUpdateStamp(Folder(), "Tessavox.txt");
    AgeStamp(-std::chrono::hours(1));
    EXPECT_FALSE(UpdateCheckDue(Folder(), "Tessavox.txt", NowMs() + 24 * 3600 * 1000LL));
    EXPECT_TRUE(UpdateCheckDue(Folder(), "Tessavox.txt", NowMs() + 25 * 3600 * 1000LL + 5000));
}

struct GateCase {
    const char* name;
    std::uint32_t latest;
    std::uint32_t current;
    std::int64_t lastShown;
    bool due;
};

void PrintTo(const GateCase& c, std::ostream* os) {
    *os << c.name;
}

// A fixed time in seconds keeps the gate cases independent of the clock. kDay is seconds per day.
constexpr std::int64_t kNow = 1'750'000'000;
constexpr std::int64_t kDay = 86'400;

class NoticeGateTest : public testing::TestWithParam<GateCase> {};

TEST_P(NoticeGateTest, NewerBuildAndNoNoticeForSevenDays) {
    EXPECT_EQ(UpdateNoticeDue(GetParam().latest, GetParam().current, GetParam().lastShown, kNow),
              GetParam().due);
}

// A lastShown of 0 means never shown. Exactly seven days (604800 s) still holds the notice back
// and one more second lets it through, so the gap must exceed seven days. A time at or after kNow
// holds it back. A build must be greater than current.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoticeGateTest,
    testing::Values(GateCase{"never_shown", 545, 544, 0, true},
                    GateCase{"same_build", 544, 544, 0, false},
                    GateCase{"older_build", 543, 544, 0, false},
                    GateCase{"three_days_ago", 545, 544, kNow - 3 * kDay, false},
                    GateCase{"exactly_seven_days", 545, 544, kNow - 7 * kDay, false},
                    GateCase{"seven_days_and_a_second", 545, 544, kNow - 7 * kDay - 1, true},
                    GateCase{"eight_days_ago", 545, 544, kNow - 8 * kDay, true},
                    GateCase{"shown_now", 545, 544, kNow, false},
                    GateCase{"shown_in_the_future", 545, 544, kNow + kDay, false},
                    // Compared unsigned: a build beyond 31 bits is still newer.
                    GateCase{"build_beyond_31_bits", 3'000'000'000u, 544, 0, true}),
    [](const testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

} // namespace
