/*
 * Checks what a host object sets up from its kind: host flags, names, window title, error handler,
 * product identity and theme palette. It also checks the folders, popup sizing and the ending of
 * its compression session. Host kinds come from a parameter table that includes kinds outside the
 * known range, and those fall back to the none kind. The folder tests run against the build's
 * program folder, a scratch configuration folder and a separately loaded module.
 */
#include "core/host/tvxHost.h"
#include "core/model/CodecTables.h"
#include "tests/shared/ScopedEnvironment.h"
#include "tests/shared/ScratchFolder.h"

#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Each row holds one host kind: the kind passed in, the kind the host stores, its four host flags
// and the display name it picks.
struct HostCase {
    const char* name;
    std::int32_t kind;
    std::int32_t storedKind;
    bool afterEffects, premierePro, premiereFamily, other;
    const char* hostName;
};

void PrintTo(const HostCase& c, std::ostream* os) {
    *os << c.name;
}

class HostKinds : public testing::TestWithParam<HostCase> {};

TEST_P(HostKinds, FlagsNameAndTitle) {
    const HostCase& c = GetParam();
    // Each kind is built both with and without an error handler, so the handler is shown not to
    // alter any other field.
    for (const bool withErrorHandler : {false, true}) {
        tvxHost host(c.kind, withErrorHandler);
        EXPECT_EQ(host.kind, c.storedKind);
        EXPECT_EQ(host.isAfterEffects, c.afterEffects);
        EXPECT_EQ(host.isPremierePro, c.premierePro);
        EXPECT_EQ(host.isPremiereFamily, c.premiereFamily);
        EXPECT_EQ(host.isOtherHost, c.other);
        EXPECT_TRUE(host.hasUserInterface);
        EXPECT_TRUE(host.compactLayout);
        EXPECT_TRUE(host.themed);
        EXPECT_EQ(host.hostName, c.hostName);
        host.MakeWindowTitle();
        EXPECT_EQ(host.windowTitle, wxString("Tessavox 1.12.2 for ") + c.hostName);
        // The handler exists only when asked for, and it has no log path before a user folder is
        // set up.
        EXPECT_EQ(static_cast<bool>(host.errorHandler), withErrorHandler);
        if (withErrorHandler) {
            EXPECT_EQ(host.errorHandler->BoxTitle(), "Tessavox Error");
            EXPECT_FALSE(host.errorHandler->HasLogPath());
        }
    }
}

// The name generator turns each row's name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Table, HostKinds,
    testing::Values(
        HostCase{"None", kHostNone, 0, false, false, false, true, "[[None]]"},
        HostCase{"AfterEffects", kHostAfterEffects, 1, true, false, false, false, "After Effects"},
        HostCase{"PremierePro", kHostPremierePro, 2, false, true, true, false, "Premiere Pro"},
        HostCase{"MediaEncoder", kHostMediaEncoder, 3, false, false, true, false, "Media Encoder"},
        HostCase{"Desktop", kHostDesktop, 4, false, false, false, true, "Desktop"},
        HostCase{"KindBeyondTable", 7, 0, false, false, false, true, "[[None]]"},
        HostCase{"NegativeKind", -1, 0, false, false, false, true, "[[None]]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Host, ProductIdentityAndPalette) {
    tvxHost host(kHostPremierePro, true);
    EXPECT_EQ(host.buildNumber, 544);
    EXPECT_EQ(host.currentBuild, 544);
    EXPECT_EQ(host.productName, "Tessavox");
    EXPECT_EQ(host.versionText, "1.12.2");
    EXPECT_EQ(host.extraDialogHeight, 48);
    EXPECT_EQ(host.updateArchiveName, "Changelog_Tessavox.zip");
    EXPECT_EQ(host.updateEntryName, "Tessavox.txt");
    // The archive's address ends with its name; the guide's has a fragment.
    EXPECT_TRUE(host.updateArchiveUrl.ends_with("/" + host.updateArchiveName));
    EXPECT_NE(host.userGuideUrl.find('#'), std::string::npos);
    EXPECT_EQ(host.errorTitle, "Tessavox Error");
    EXPECT_EQ(host.configFileName, "Config.ini");
    EXPECT_EQ(host.logFileName, "Log.txt");
    EXPECT_EQ(host.uiScale, 1.0);
    ASSERT_EQ(host.credits.size(), 1u);
    EXPECT_EQ(host.credits[0].name, "wxWidgets");
    ASSERT_NE(host.logoData, nullptr);
    ASSERT_GT(host.logoSize, 8u);
    // Bytes one to three of the embedded logo must read as the letters of the PNG file signature.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(host.logoData) + 1, 3), "PNG");
    EXPECT_FALSE(host.compressionSession);
    EXPECT_EQ(host.version, -1);

    struct Expected {
        int index;
        unsigned char r, g, b;
    };
    for (const Expected& e :
         {Expected{0, 42, 42, 42}, Expected{1, 155, 155, 155}, Expected{2, 11, 11, 11},
          Expected{3, 149, 149, 149}, Expected{4, 47, 146, 211}, Expected{5, 16, 192, 32},
          Expected{6, 41, 41, 41}, Expected{7, 51, 51, 51}, Expected{8, 26, 26, 26},
          Expected{9, 0, 0, 0}, Expected{11, 255, 255, 255}, Expected{13, 56, 16, 8},
          Expected{14, 0, 0, 0}}) {
        // Each palette entry takes three bytes, red first, so colour e starts at 3 * e. For
        // example, index 4 reads 47, 146, 211 and comes back opaque.
        const wxColour colour = host.GetThemeColour(e.index);
        EXPECT_EQ(colour, wxColour(e.r, e.g, e.b, 255)) << "colour " << e.index;
        EXPECT_EQ(host.palette[3 * e.index], e.r);
    }
    // Indices past either end of the palette give opaque black.
    EXPECT_EQ(host.GetThemeColour(15), wxColour(0, 0, 0, 255));
    EXPECT_EQ(host.GetThemeColour(-1), wxColour(0, 0, 0, 255));
    host.ApplyThemeToControl(nullptr);
    host.ApplyThemeToCompound(nullptr);
}

TEST(Host, ModuleFolderIsTheProgramsFolder) {
    tvxHost host(kHostDesktop, false);
    // The module folder is the canonical program folder with a trailing slash, and the static
    // lookup must agree with the field.
    const std::string expected = fs::canonical(TVX_BIN_DIR).string() + "/";
    EXPECT_EQ(host.moduleFolder.utf8_string(), expected);
    EXPECT_EQ(ovsHost::GetDylibParentFolderPath(), host.moduleFolder);
}

TEST(Host, SettingsFolderAfterInitUserFolder) {
    tvx::test::ScratchFolder folder{"tvx-host-test"};
    tvx::test::ScopedEnvironment environment;
    environment.Set("XDG_CONFIG_HOME", folder.Path().string() + "/");
    tvxHost host(kHostAfterEffects, true);
    // The settings folder stays empty until InitUserFolder runs. After that it is the
    // configuration home plus a vendor folder and a product folder, and the vendor folder exists
    // on disk.
    EXPECT_TRUE(host.GetSettingsFolder().empty());
    host.InitUserFolder();
    EXPECT_EQ(host.GetSettingsFolder().utf8_string(),
              folder.Path().string() + "/Orvalen/Tessavox/");
    EXPECT_TRUE(fs::is_directory(folder.Path() / "Orvalen"));
}

struct PopupCase {
    const char* name;
    wxSize minimum;
    wxSize expected;
};

void PrintTo(const PopupCase& c, std::ostream* os) {
    *os << c.name;
}

class PopupSizes : public testing::TestWithParam<PopupCase> {};

TEST_P(PopupSizes, AddMarginAndCap) {
    EXPECT_EQ(tvx::FitPopupSize(GetParam().minimum), GetParam().expected);
}

// The fitted size adds 32 to each dimension and caps each at 1024. So 300 x 200 becomes 332 x 232,
// and 992 becomes exactly 1024. A sum that overflows, or that comes out negative as -100 + 32
// does, is treated as above the cap.
INSTANTIATE_TEST_SUITE_P(Table, PopupSizes,
                         testing::Values(PopupCase{"Large", {1000, 700}, {1024, 732}},
                                         PopupCase{"Small", {300, 200}, {332, 232}},
                                         PopupCase{"AtCap", {992, 992}, {1024, 1024}},
                                         PopupCase{
                                             "OverflowCountsAsAbove", {2147483640, 10}, {1024, 42}},
                                         PopupCase{"NegativeSumAboveCap", {-100, 0}, {1024, 32}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Stands in for a compression session: the host must end it when it goes or is replaced.
struct SessionProbe {
    std::vector<int>* ended;
    int id;
};

// The probe's address is only cast to a session pointer and back. The deleter records the probe's
// id rather than freeing anything, so each ending of a session can be observed.
tvx::CompressionSessionPtr MakeProbeSession(SessionProbe* probe) {
    return tvx::CompressionSessionPtr(
        reinterpret_cast<CompressionSession*>(probe),
        tvx::CompressionSessionDeleter{[](CompressionSession* session) {
            auto* p = reinterpret_cast<SessionProbe*>(session);
            p->ended->push_back(p->id);
        }});
}

TEST(Host, OwnsItsCompressionSession) {
    std::vector<int> ended;
    SessionProbe first{&ended, 1}, second{&ended, 2};
    auto host = std::make_unique<tvxHost>(kHostAfterEffects, true);
    // Replacing the session must end the previous one at once, so only id 1 is recorded at this
    // point.
    host->ReplaceCompressionSession(MakeProbeSession(&first));
    host->ReplaceCompressionSession(MakeProbeSession(&second));
    EXPECT_EQ(ended, std::vector<int>{1});
    // DeleteHost destroys the host, ends the session it holds and empties the holder. A second
    // call on the empty holder must do nothing.
    DeleteHost(host);
    EXPECT_EQ(host, nullptr);
    EXPECT_EQ(ended, (std::vector<int>{1, 2}));
    DeleteHost(host); // an empty holder: nothing
}

} // namespace

namespace {

TEST(Host, ModuleFolderFromInsideAPlugIn) {
    // Loads a separate module whose exported function reports the module folder from inside its
    // own code. The answer must therefore be that module's folder, not the program's.
    void* module = dlopen(TVX_MODULE_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    using Probe = void (*)(char*, size_t);
    auto probe = reinterpret_cast<Probe>(dlsym(module, "TvxModuleFolder"));
    ASSERT_NE(probe, nullptr);
    char buffer[4096] = {};
    probe(buffer, sizeof buffer);
    // The buffer already holds the text, so the module can be closed before comparing.
    dlclose(module);
    EXPECT_EQ(std::string(buffer), fs::canonical(TVX_BIN_DIR).string() + "/module-probe/");
}

} // namespace
