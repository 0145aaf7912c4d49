#include "ScopedEnvironment.h"
#include "core/host/ErrorBox.h"
#include "core/host/tvxHost.h"
#include "core/model/CodecTables.h"
#include "platform/Files.h"

#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using tvxtest::ScopedEnvironment;
using tvxtest::TemporaryFolder;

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

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Every test here runs headless, with the per-user folder in a temporary folder and error boxes
// recorded instead of shown.
class GlobalSettings : public testing::Test {
protected:
    GlobalSettings() {
        environment.Set("XDG_CONFIG_HOME", folder.path.string())
            .Set("DISPLAY", std::nullopt)
            .Set("WAYLAND_DISPLAY", std::nullopt);
        previous = tvx::SetErrorBoxPresenter(
            [this](const std::string& text, const std::string&) { boxes.push_back(text); });
    }
    ~GlobalSettings() override { tvx::SetErrorBoxPresenter(std::move(previous)); }

    fs::path SettingsFolder() const { return folder.path / "Orvalen" / "Tessavox"; }
    fs::path ConfigFile() const { return SettingsFolder() / "Config.ini"; }

    TemporaryFolder folder;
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
    EXPECT_EQ(host.userFolder.utf8_string(), (folder.path / "Orvalen").string() + "/");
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

// The checks of a load and a save over a read-only Config.ini; false on the first mismatch.
bool ReadOnlyFileIsReadAndLeftUntouched(const fs::path& config, const std::string& original,
                                        std::vector<std::string>& boxes) {
    if (tvx::IsWritableFile(config.string()))
        return false;
    tvxHost host(kHostDesktop, true, true);
    if (host.windowWidth != 777 || boxes.size() != 1 ||
        boxes[0] != "\nNo write access to : " + config.string())
        return false;
    host.windowWidth = 5;
    host.SaveGlobalSettings();
    return ReadFile(config) == original;
}

TEST_F(GlobalSettings, ReadOnlyFileIsReadReportedAndLeftUntouched) {
    const std::string original = "windowWidth=777\nversion=11202\n";
    WriteFile(ConfigFile(), original);
    fs::permissions(ConfigFile(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    if (geteuid() != 0) {
        EXPECT_TRUE(ReadOnlyFileIsReadAndLeftUntouched(ConfigFile(), original, boxes));
        return;
    }
    // Permissions do not bind root (CI runs as root): check as an ordinary user in a child.
    for (fs::path p = SettingsFolder(); p != folder.path.parent_path(); p = p.parent_path())
        fs::permissions(p, fs::perms::all);
    EXPECT_EXIT(
        {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                std::_Exit(2);
            std::_Exit(ReadOnlyFileIsReadAndLeftUntouched(ConfigFile(), original, boxes) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(GlobalSettings, WithoutUserFolderNothingIsReadOrWritten) {
    // A relative XDG_CONFIG_HOME and no HOME leave no per-user folder.
    ScopedEnvironment more;
    more.Set("XDG_CONFIG_HOME", "relative/config").Set("HOME", std::nullopt);
    const fs::path workingFolder = fs::current_path();
    fs::current_path(folder.path);
    tvxHost host(kHostDesktop, true, true);
    host.SaveGlobalSettings();
    fs::current_path(workingFolder);
    EXPECT_TRUE(host.userFolder.empty());
    EXPECT_TRUE(host.GetSettingsFolder().empty());
    EXPECT_TRUE(host.configPath.empty());
    EXPECT_TRUE(fs::is_empty(folder.path));
    EXPECT_FALSE(fs::exists("/Orvalen"));
    EXPECT_FALSE(fs::exists("/Tessavox"));
    EXPECT_FALSE(fs::exists("/Config.ini"));
    ASSERT_TRUE(host.errorHandler);
    EXPECT_EQ(host.windowWidth, -1);
}

TEST_F(GlobalSettings, HomeConfigIsTheFallback) {
    ScopedEnvironment more;
    more.Set("XDG_CONFIG_HOME", std::nullopt).Set("HOME", folder.path.string());
    tvxHost host(kHostDesktop, true, true);
    EXPECT_TRUE(fs::exists(folder.path / ".config" / "Orvalen" / "Tessavox" / "Config.ini"));
    EXPECT_EQ(host.GetSettingsFolder().utf8_string(),
              (folder.path / ".config" / "Orvalen" / "Tessavox").string() + "/");
}

} // namespace
