#include "core/host/ErrorBox.h"
#include "core/host/tvxHost.h"
#include "core/model/CodecTables.h"
#include "platform/Files.h"
#include "tests/shared/FileContents.h"
#include "tests/shared/ScopedEnvironment.h"
#include "tests/shared/ScratchFolder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using tvx::test::ReadFile;
using tvx::test::ScopedEnvironment;
using tvx::test::ScratchFolder;
using tvx::test::WriteFile;

const std::string kDefaultFile = "ffmpegCustomDir=0\n"
                                 "ffmpegDir=ffvantor should be local to the plugin\n"
                                 "writeLog=0\n"
                                 "openDirEnd=0\n"
                                 "windowWidth=-1\n"
                                 "windowHeight=-1\n"
                                 "version=-1\n"
                                 "enableXmp=0\n"
                                 "metadataTimecode=1\n"
                                 "disableAVX512=0\n"
                                 "appendEncodingOptions=0\n"
                                 "onlineUpdateCheckLastTime=0\n";

// Every test here runs headless, with the per-user folder in a temporary folder and error boxes
// recorded instead of shown.
class GlobalSettings : public testing::Test {
protected:
    GlobalSettings() {
        environment.Set("XDG_CONFIG_HOME", folder.Path().string())
            .Set("DISPLAY", std::nullopt)
            .Set("WAYLAND_DISPLAY", std::nullopt);
        previous = tvx::SetErrorBoxPresenter(
            [this](const std::string& text, const std::string&) { boxes.push_back(text); });
    }
    ~GlobalSettings() override { tvx::SetErrorBoxPresenter(std::move(previous)); }

    fs::path SettingsFolder() const { return folder.Path() / "Orvalen" / "Tessavox"; }
    fs::path ConfigFile() const { return SettingsFolder() / "Config.ini"; }

    ScratchFolder folder{"tvx-host-test"};
    ScopedEnvironment environment;
    std::vector<std::string> boxes;
    tvx::ErrorBoxPresenter previous;
};

TEST_F(GlobalSettings, FirstLoadCreatesTheTwelveKeysWithDefaults) {
    tvxHost host(kHostDesktop, true, true);
    EXPECT_EQ(ReadFile(ConfigFile()), kDefaultFile);
    EXPECT_TRUE(host.updated);
    EXPECT_EQ(host.version, 11202);
    EXPECT_EQ(host.configPath.utf8_string(), ConfigFile().string());
    EXPECT_EQ(host.settingsFolderPath.utf8_string(), SettingsFolder().string() + "/");
    EXPECT_EQ(host.userFolder.utf8_string(), (folder.Path() / "Orvalen").string() + "/");
    ASSERT_TRUE(host.errorHandler);
    EXPECT_EQ(host.errorHandler->LogPath(), (SettingsFolder() / "Log.txt").string());
    EXPECT_TRUE(boxes.empty());

    // The file still says -1, so the next load reports updated until a save writes 11202.
    tvxHost again(kHostDesktop, true, true);
    EXPECT_TRUE(again.updated);
    again.SaveGlobalSettings();
    EXPECT_NE(ReadFile(ConfigFile()).find("version=11202\n"), std::string::npos);
    tvxHost third(kHostDesktop, true, true);
    EXPECT_FALSE(third.updated);
    // Nothing else stays in the folder: no temporary file of the save.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(SettingsFolder()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Config.ini"});
}

TEST_F(GlobalSettings, ValuesOfAnotherVersionLoadAndReportUpdated) {
    WriteFile(ConfigFile(), "ffmpegCustomDir=1\n"
                            "ffmpegDir=/opt/ffvantor 4/bin\n"
                            "writeLog=1\n"
                            "openDirEnd=1\n"
                            "windowWidth=900\n"
                            "windowHeight=640\n"
                            "version=11100\n"
                            "enableXmp=1\n"
                            "metadataTimecode=0\n"
                            "disableAVX512=1\n"
                            "appendEncodingOptions=1\n"
                            "onlineUpdateCheckLastTime=1765000000\n");
    tvxHost host(kHostPremierePro, true);
    host.LoadGlobalSettings();
    EXPECT_TRUE(host.updated);
    EXPECT_EQ(host.version, 11202);
    EXPECT_TRUE(host.ffmpegCustomDir);
    EXPECT_EQ(host.ffmpegDir, "/opt/ffvantor 4/bin");
    EXPECT_TRUE(host.writeLog);
    EXPECT_TRUE(host.openDirEnd);
    EXPECT_EQ(host.windowWidth, 900);
    EXPECT_EQ(host.windowHeight, 640);
    EXPECT_TRUE(host.enableXmp);
    EXPECT_FALSE(host.metadataTimecode);
    EXPECT_TRUE(host.disableAVX512);
    EXPECT_TRUE(host.appendEncodingOptions);
    EXPECT_EQ(host.onlineUpdateCheckLastTime, 1765000000);
    EXPECT_FALSE(host.configMissing);
}

struct BadValueCase {
    const char* name;
    std::string file;
    bool writeLog;
    std::int32_t windowWidth;
    bool metadataTimecode;
    std::int64_t lastTime;
};

void PrintTo(const BadValueCase& c, std::ostream* os) {
    *os << c.name;
}

class BadValues : public GlobalSettings, public testing::WithParamInterface<BadValueCase> {};

TEST_P(BadValues, KeepTheDefaults) {
    WriteFile(ConfigFile(), GetParam().file);
    tvxHost host(kHostDesktop, true, true);
    EXPECT_EQ(host.writeLog, GetParam().writeLog);
    EXPECT_EQ(host.windowWidth, GetParam().windowWidth);
    EXPECT_EQ(host.metadataTimecode, GetParam().metadataTimecode);
    EXPECT_EQ(host.onlineUpdateCheckLastTime, GetParam().lastTime);
    EXPECT_EQ(host.ffmpegDir, "ffvantor should be local to the plugin");
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadValues,
    testing::Values(
        BadValueCase{"EmptyFile", "", false, -1, true, 0},
        BadValueCase{"MissingKeys", "writeLog=1\n", true, -1, true, 0},
        BadValueCase{"NonNumeric",
                     "writeLog=yes\nwindowWidth=wide\nmetadataTimecode=\n"
                     "onlineUpdateCheckLastTime=never\n",
                     false, -1, true, 0},
        BadValueCase{"TrailingJunk", "windowWidth=800px\nonlineUpdateCheckLastTime=12abc\n", false,
                     -1, true, 12},
        BadValueCase{"OutOfRangeInteger", "windowWidth=99999999999\n", false, -1, true, 0},
        BadValueCase{"BlanksAroundNumbers", "windowWidth= 720 \nwriteLog= 1\n", true, 720, true, 0},
        BadValueCase{"NotAnIniFile", "\x01\x02garbage without equals\n[[[\n", false, -1, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlobalSettings, StampBeyond32BitsRoundTrips) {
    WriteFile(ConfigFile(), kDefaultFile);
    {
        tvxHost host(kHostDesktop, true, true);
        host.onlineUpdateCheckLastTime = 6000000000123;
        host.SaveGlobalSettings();
    }
    EXPECT_NE(ReadFile(ConfigFile()).find("onlineUpdateCheckLastTime=6000000000123\n"),
              std::string::npos);
    tvxHost host(kHostDesktop, true, true);
    EXPECT_EQ(host.onlineUpdateCheckLastTime, 6000000000123);
    host.SaveGlobalSettings();
    EXPECT_NE(ReadFile(ConfigFile()).find("onlineUpdateCheckLastTime=6000000000123\n"),
              std::string::npos);
}

TEST_F(GlobalSettings, SaveWritesEveryKeyInOrderAndNothingElse) {
    WriteFile(ConfigFile(), "[group]\nforeign=1\n");
    tvxHost host(kHostAfterEffects, true, true);
    host.windowWidth = 1000;
    host.ffmpegDir = wxString::FromUTF8("/home/ü/a \"b\"/");
    host.SaveGlobalSettings();
    const std::string text = ReadFile(ConfigFile());
    EXPECT_EQ(text.find("foreign"), std::string::npos);
    EXPECT_NE(text.find("windowWidth=1000\n"), std::string::npos);
    tvxHost reread(kHostAfterEffects, true, true);
    EXPECT_EQ(reread.ffmpegDir, host.ffmpegDir);
    EXPECT_EQ(reread.windowWidth, 1000);
}

// Another deliverable may read Config.ini while this one saves it: it must only ever see a
// whole file, the old one or the new one.
TEST_F(GlobalSettings, ReaderDuringSavesSeesOnlyWholeFiles) {
    tvxHost host(kHostDesktop, true, true);
    std::atomic<bool> saving{true};
    std::atomic<int> reads{0};
    std::atomic<int> partial{0};
    std::thread reader([&] {
        while (saving.load()) {
            const std::string text = ReadFile(ConfigFile());
            reads.fetch_add(1);
            if (text.size() < 100 ||
                text.rfind("onlineUpdateCheckLastTime=", std::string::npos) == std::string::npos ||
                text.back() != '\n')
                partial.fetch_add(1);
        }
    });
    for (int i = 0; i < 300; ++i) {
        host.windowWidth = 100 + i;
        host.SaveGlobalSettings();
    }
    saving = false;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(partial.load(), 0) << "of " << reads.load() << " reads";
    EXPECT_NE(ReadFile(ConfigFile()).find("windowWidth=399\n"), std::string::npos);
}

TEST_F(GlobalSettings, LoadDeletesLogAndReplacesTheReporter) {
    WriteFile(SettingsFolder() / "Log.txt", "old log");
    tvxHost host(kHostDesktop, true, true);
    EXPECT_FALSE(fs::exists(SettingsFolder() / "Log.txt"));
    host.errorHandler->SetQuiet(true);
    host.errorHandler->Error("earlier");
    host.LoadGlobalSettings();
    ASSERT_TRUE(host.errorHandler);
    EXPECT_FALSE(host.errorHandler->HasError());
    EXPECT_FALSE(host.errorHandler->IsQuiet());
    EXPECT_EQ(host.errorHandler->BoxTitle(), "Tessavox Error");
}

// The checks below run in a child process where permissions must bind (the tests run as root):
// each answers what it found wrong at its first failed check, or nothing when all held.

// Ends the child with the check's answer: status 0 when it found nothing wrong, else status 1
// with what it found on standard error, which the death test shows.
[[noreturn]] void ExitWith(const std::string& failure) {
    if (!failure.empty())
        std::fprintf(stderr, "%s\n", failure.c_str());
    std::_Exit(failure.empty() ? 0 : 1);
}

// Makes this child process the ordinary user `nobody`, or ends it saying why not.
void BecomeNobody() {
    if (setgid(65534) != 0 || setuid(65534) != 0) {
        std::fprintf(stderr, "could not become the user nobody: %s\n", std::strerror(errno));
        std::_Exit(2);
    }
}

std::string FileNowReads(const fs::path& config) {
    return "the file now reads:\n" + ReadFile(config);
}

// A load and a save over a read-only Config.ini.
std::string ReadOnlyFileIsReadAndLeftUntouched(const fs::path& config, const std::string& original,
                                               std::vector<std::string>& boxes) {
    if (tvx::IsWritableFile(config.string()))
        return "the read-only file counts as writable";
    tvxHost host(kHostDesktop, true, true);
    if (host.windowWidth != 777)
        return "windowWidth loaded as " + std::to_string(host.windowWidth);
    if (boxes != std::vector<std::string>{"\nNo write access to : " + config.string()})
        return "the boxes shown: " + testing::PrintToString(boxes);
    host.windowWidth = 5;
    host.SaveGlobalSettings();
    return ReadFile(config) == original ? "" : FileNowReads(config);
}

TEST_F(GlobalSettings, ReadOnlyFileIsReadReportedAndLeftUntouched) {
    const std::string original = "windowWidth=777\nversion=11202\n";
    WriteFile(ConfigFile(), original);
    fs::permissions(ConfigFile(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    if (geteuid() != 0) {
        EXPECT_EQ(ReadOnlyFileIsReadAndLeftUntouched(ConfigFile(), original, boxes), "");
        return;
    }
    // Permissions do not bind root (CI runs as root): check as an ordinary user in a child.
    for (fs::path p = SettingsFolder(); p != folder.Path().parent_path(); p = p.parent_path())
        fs::permissions(p, fs::perms::all);
    EXPECT_EXIT(
        {
            BecomeNobody();
            ExitWith(ReadOnlyFileIsReadAndLeftUntouched(ConfigFile(), original, boxes));
        },
        testing::ExitedWithCode(0), "");
}

// Runs `check` as an ordinary user when the tests run as root (permissions do not bind root):
// in a child process, with every folder from the temporary folder down open to that user. The
// test fails with what the check found wrong.
template <typename Check>
void AsOrdinaryUser(const fs::path& top, const fs::path& deepest, Check check) {
    if (geteuid() != 0) {
        EXPECT_EQ(check(), "");
        return;
    }
    for (fs::path p = deepest; p != top.parent_path(); p = p.parent_path())
        fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EXIT(
        {
            BecomeNobody();
            ExitWith(check());
        },
        testing::ExitedWithCode(0), "");
}

std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A user may keep Config.ini writable in a folder only an administrator can write: the save
// cannot make a file beside it, so it rewrites the file itself.
TEST_F(GlobalSettings, WritableFileInAFolderThatIsNotIsSavedInPlace) {
    WriteFile(ConfigFile(), "windowWidth=777\nversion=11202\n");
    fs::permissions(ConfigFile(), fs::perms::owner_read | fs::perms::owner_write |
                                      fs::perms::group_read | fs::perms::group_write |
                                      fs::perms::others_read | fs::perms::others_write);
    const fs::path config = ConfigFile();
    const fs::path settings = SettingsFolder();
    if (geteuid() != 0)
        fs::permissions(settings, fs::perms::owner_read | fs::perms::owner_exec);
    AsOrdinaryUser(folder.Path(), settings, [&]() -> std::string {
        // The folder must refuse new files for this test to mean anything.
        if (tvx::CanCreateFilesIn(settings.string()))
            return "the settings folder takes new files";
        tvxHost host(kHostDesktop, true, true);
        if (host.windowWidth != 777)
            return "windowWidth loaded as " + std::to_string(host.windowWidth);
        if (!boxes.empty())
            return "the boxes shown: " + testing::PrintToString(boxes);
        host.windowWidth = 5;
        if (!host.SaveGlobalSettings())
            return "the save failed";
        const std::string text = ReadFile(config);
        if (text.find("windowWidth=5\n") == std::string::npos ||
            text.rfind("ffmpegCustomDir=0\n", 0) != 0 || text.back() != '\n')
            return FileNowReads(config);
        if (NamesIn(settings) != std::vector<std::string>{"Config.ini"})
            return "the settings folder holds " + testing::PrintToString(NamesIn(settings));
        return "";
    });
}

struct LinkCase {
    const char* name;
    // Where the link points, from the settings folder; the real file is at `target`, relative
    // to the temporary folder.
    std::string linkText;
    std::string target;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

class LinkedConfig : public GlobalSettings, public testing::WithParamInterface<LinkCase> {};

// Users keep their settings in a synchronised folder and link Config.ini to it: the save must
// reach that file and leave the link a link.
TEST_P(LinkedConfig, SaveGoesThroughTheLinkToItsTarget) {
    const fs::path target = folder.Path() / GetParam().target;
    WriteFile(target, "windowWidth=777\nversion=11202\n");
    fs::create_directories(SettingsFolder());
    std::string linkText = GetParam().linkText;
    if (linkText.empty())
        linkText = target.string();
    fs::create_symlink(linkText, ConfigFile());
    tvxHost host(kHostDesktop, true, true);
    EXPECT_EQ(host.windowWidth, 777);
    host.windowWidth = 5;
    EXPECT_TRUE(host.SaveGlobalSettings());
    EXPECT_TRUE(fs::is_symlink(ConfigFile()));
    EXPECT_EQ(fs::read_symlink(ConfigFile()).string(), linkText);
    EXPECT_NE(ReadFile(target).find("windowWidth=5\n"), std::string::npos);
    EXPECT_EQ(NamesIn(SettingsFolder()), std::vector<std::string>{"Config.ini"});
    EXPECT_EQ(NamesIn(target.parent_path()), std::vector<std::string>{target.filename().string()});
    tvxHost reread(kHostDesktop, true, true);
    EXPECT_EQ(reread.windowWidth, 5);
}

INSTANTIATE_TEST_SUITE_P(Table, LinkedConfig,
                         testing::Values(LinkCase{"Absolute", "", "sync/Config.ini"},
                                         LinkCase{"Relative", "../../sync/Tessavox.ini",
                                                  "sync/Tessavox.ini"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlobalSettings, LinkToALinkIsFollowedToTheEnd) {
    const fs::path real = folder.Path() / "real" / "settings.ini";
    WriteFile(real, "windowWidth=777\n");
    fs::create_symlink("real/settings.ini", folder.Path() / "middle.ini");
    fs::create_directories(SettingsFolder());
    fs::create_symlink(folder.Path() / "middle.ini", ConfigFile());
    tvxHost host(kHostDesktop, true, true);
    host.windowWidth = 6;
    EXPECT_TRUE(host.SaveGlobalSettings());
    EXPECT_TRUE(fs::is_symlink(ConfigFile()));
    EXPECT_TRUE(fs::is_symlink(folder.Path() / "middle.ini"));
    EXPECT_NE(ReadFile(real).find("windowWidth=6\n"), std::string::npos);
}

// Nothing can be written (a read-only file in a folder that refuses new files): the save says
// so to its caller and the file keeps every byte.
TEST_F(GlobalSettings, SaveThatCannotWriteAnythingFailsAndKeepsTheFile) {
    const std::string original = "windowWidth=777\nversion=11202\n";
    WriteFile(ConfigFile(), original);
    fs::permissions(ConfigFile(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const fs::path config = ConfigFile();
    const fs::path settings = SettingsFolder();
    if (geteuid() != 0)
        fs::permissions(settings, fs::perms::owner_read | fs::perms::owner_exec);
    AsOrdinaryUser(folder.Path(), settings, [&]() -> std::string {
        tvxHost host(kHostDesktop, true, true);
        host.windowWidth = 5;
        if (host.SaveGlobalSettings())
            return "the save answered success";
        return ReadFile(config) == original ? "" : FileNowReads(config);
    });
}

// The save of a process that may write only 64 bytes into any file (as a full disk would stop
// it): false, and the 16 bytes saved before are whole.
std::string SaveOutOfRoomKeepsTheOldFile(const fs::path& config, const std::string& original) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64, 64};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return std::string("could not limit the file size: ") + std::strerror(errno);
    tvxHost host(kHostDesktop, true, true);
    if (host.windowWidth != 777)
        return "windowWidth loaded as " + std::to_string(host.windowWidth);
    host.windowWidth = 5;
    if (host.SaveGlobalSettings())
        return "the save answered success";
    return ReadFile(config) == original ? "" : FileNowReads(config);
}

struct OutOfRoomCase {
    const char* name;
    bool folderWritable; // false: the save can only rewrite the file in place
};

void PrintTo(const OutOfRoomCase& c, std::ostream* os) {
    *os << c.name;
}

class OutOfRoom : public GlobalSettings, public testing::WithParamInterface<OutOfRoomCase> {};

TEST_P(OutOfRoom, SaveFailsAndKeepsTheOldFile) {
    const std::string original = "windowWidth=777\n";
    WriteFile(ConfigFile(), original);
    fs::permissions(ConfigFile(), fs::perms::owner_read | fs::perms::owner_write |
                                      fs::perms::group_read | fs::perms::group_write |
                                      fs::perms::others_read | fs::perms::others_write);
    const fs::path config = ConfigFile();
    const fs::path settings = SettingsFolder();
    if (GetParam().folderWritable) {
        EXPECT_EXIT(ExitWith(SaveOutOfRoomKeepsTheOldFile(config, original)),
                    testing::ExitedWithCode(0), "");
        EXPECT_EQ(NamesIn(settings), std::vector<std::string>{"Config.ini"});
        return;
    }
    if (geteuid() == 0) {
        AsOrdinaryUser(folder.Path(), settings,
                       [&] { return SaveOutOfRoomKeepsTheOldFile(config, original); });
        return;
    }
    fs::permissions(settings, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EXIT(ExitWith(SaveOutOfRoomKeepsTheOldFile(config, original)),
                testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Table, OutOfRoom,
                         testing::Values(OutOfRoomCase{"ReplacedBeside", true},
                                         OutOfRoomCase{"RewrittenInPlace", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pipe at the settings path has no end: the load must not wait on it, must say the file
// cannot be used, and must never put a file in its place.
TEST_F(GlobalSettings, PipeAtTheConfigPathIsNotWaitedOnNorReplaced) {
    fs::create_directories(SettingsFolder());
    ASSERT_EQ(mkfifo(ConfigFile().c_str(), 0666), 0);
    auto load = std::async(std::launch::async, [] {
        tvxHost host(kHostDesktop, true, true);
        host.windowWidth = 5;
        const bool saved = host.SaveGlobalSettings();
        return std::make_pair(host.writeLog || host.windowWidth != 5, saved);
    });
    if (load.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // Let the stuck reader go (its open returns once a writer comes) before failing.
        const int fd = ::open(ConfigFile().c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
        load.wait();
        FAIL() << "the load waited on the pipe";
    }
    const auto [changed, saved] = load.get();
    EXPECT_FALSE(changed);
    EXPECT_FALSE(saved);
    EXPECT_EQ(fs::status(ConfigFile()).type(), fs::file_type::fifo);
    EXPECT_EQ(boxes, std::vector<std::string>{"\nNo write access to : " + ConfigFile().string()});
}

TEST_F(GlobalSettings, FolderAtTheConfigPathIsReportedAndKept) {
    fs::create_directories(ConfigFile());
    tvxHost host(kHostDesktop, true, true);
    EXPECT_TRUE(host.configUnusable);
    EXPECT_FALSE(host.SaveGlobalSettings());
    EXPECT_TRUE(fs::is_directory(ConfigFile()));
    EXPECT_EQ(boxes, std::vector<std::string>{"\nNo write access to : " + ConfigFile().string()});
}

// "windowWidth=777" followed by filler keys up to `size` bytes.
std::string ConfigOfSize(size_t size) {
    std::string text = "windowWidth=777\nwriteLog=1\n";
    for (int i = 0; text.size() < size; ++i)
        text += "filler" + std::to_string(i) + "=xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n";
    text.resize(size - 1);
    text += '\n';
    return text;
}

// A file far larger than any this program writes is not one of ours: reading it held up every
// dialog and export. Its values are not used, and only a save the user asks for replaces it.
TEST_F(GlobalSettings, FileFarLargerThanOursIsIgnoredAndKeptUntilASave) {
    const std::string huge = ConfigOfSize((1 << 20) + 1);
    WriteFile(ConfigFile(), huge);
    {
        tvxHost host(kHostDesktop, true, true);
        EXPECT_TRUE(host.configUnusable);
        EXPECT_EQ(host.windowWidth, -1);
        EXPECT_FALSE(host.writeLog);
        EXPECT_EQ(host.version, 11202);
        EXPECT_TRUE(boxes.empty());
        tvxHost exporter(kHostPremierePro, true);
        exporter.LoadGlobalSettings();
        EXPECT_EQ(exporter.windowWidth, -1);
        EXPECT_EQ(ReadFile(ConfigFile()), huge) << "a load rewrote the file";

        host.windowWidth = 640;
        EXPECT_TRUE(host.SaveGlobalSettings());
        EXPECT_FALSE(host.configUnusable);
    }
    const std::string saved = ReadFile(ConfigFile());
    EXPECT_LT(saved.size(), 1000u);
    EXPECT_NE(saved.find("windowWidth=640\n"), std::string::npos);

    // Up to the limit a file is still read.
    WriteFile(ConfigFile(), ConfigOfSize(1 << 20));
    tvxHost atLimit(kHostDesktop, true, true);
    EXPECT_FALSE(atLimit.configUnusable);
    EXPECT_EQ(atLimit.windowWidth, 777);
    EXPECT_TRUE(atLimit.writeLog);
}

TEST_F(GlobalSettings, WithoutUserFolderNothingIsReadOrWritten) {
    // A relative XDG_CONFIG_HOME and no HOME leave no per-user folder.
    ScopedEnvironment more;
    more.Set("XDG_CONFIG_HOME", "relative/config").Set("HOME", std::nullopt);
    const fs::path workingFolder = fs::current_path();
    fs::current_path(folder.Path());
    tvxHost host(kHostDesktop, true, true);
    host.SaveGlobalSettings();
    fs::current_path(workingFolder);
    EXPECT_TRUE(host.userFolder.empty());
    EXPECT_TRUE(host.GetSettingsFolder().empty());
    EXPECT_TRUE(host.configPath.empty());
    EXPECT_TRUE(fs::is_empty(folder.Path()));
    EXPECT_FALSE(fs::exists("/Orvalen"));
    EXPECT_FALSE(fs::exists("/Tessavox"));
    EXPECT_FALSE(fs::exists("/Config.ini"));
    ASSERT_TRUE(host.errorHandler);
    EXPECT_EQ(host.windowWidth, -1);
}

TEST_F(GlobalSettings, HomeConfigIsTheFallback) {
    ScopedEnvironment more;
    more.Set("XDG_CONFIG_HOME", std::nullopt).Set("HOME", folder.Path().string());
    tvxHost host(kHostDesktop, true, true);
    EXPECT_TRUE(fs::exists(folder.Path() / ".config" / "Orvalen" / "Tessavox" / "Config.ini"));
    EXPECT_EQ(host.GetSettingsFolder().utf8_string(),
              (folder.Path() / ".config" / "Orvalen" / "Tessavox").string() + "/");
}

} // namespace
