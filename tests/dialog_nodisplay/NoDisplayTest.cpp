// A deliverable on a render node or in CI opens the settings dialog without a display: nothing
// shows, the reason goes to standard error, and neither the settings nor Config.ini change.
#include "core/host/tvxHost.h"
#include "core/model/CodecTables.h"
#include "core/model/wxCodecInfo.h"
#include "core/util/Toolkit.h"
#include "tests/shared/FileContents.h"
#include "tests/shared/ScratchFolder.h"
#include "ui/dialog/ShowCodecDialog.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <wx/app.h>

namespace fs = std::filesystem;

namespace {

using tvx::test::ReadFile;

class NoDisplayTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
    tvx::test::ScratchFolder scratch{"tvx-nodisplay"};
    const fs::path& home = scratch.Path();
};

TEST_F(NoDisplayTest, NothingShowsAndNothingChanges) {
    for (const int kind : {kHostPremierePro, kHostAfterEffects, kHostDesktop}) {
        tvxHost host(kind, true, true);
        const fs::path config = home / "Orvalen" / "Tessavox" / "Config.ini";
        ASSERT_TRUE(fs::exists(config));
        const std::string before = ReadFile(config);

        // Stored values that the dialog would repair at once, had it opened.
        wxCodecInfo info;
        info.recordReset = false;
        info.quality = 150;
        info.codecKind = kCodecH264;
        info.audioKbps = 100;
        tvxOS record;
        tvxOS_FromCodecInfo(record, info);

        // A deliverable starts the toolkit first; here that fails.
        EXPECT_FALSE(InitToolkit(true, false, true) && wxTheApp != nullptr && wxTheApp->IsGUI());
        testing::internal::CaptureStderr();
        const int result = ShowCodecDialog(&host, nullptr, &info, 1);
        const std::string said = testing::internal::GetCapturedStderr();
        ShutdownToolkit();

        EXPECT_EQ(result, kCodecDialogCancelled) << kind;
        EXPECT_NE(said.find("needs a display"), std::string::npos) << said;
        tvxOS after;
        tvxOS_FromCodecInfo(after, info);
        EXPECT_EQ(after.bytes, record.bytes) << kind;
        EXPECT_EQ(ReadFile(config), before) << kind;
    }
}

TEST_F(NoDisplayTest, NoSettingsObjectIsRefusedToo) {
    tvxHost host(kHostDesktop, true, true);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShowCodecDialog(&host, nullptr, nullptr, 0), kCodecDialogCancelled);
    EXPECT_EQ(ShowCodecDialog(nullptr, nullptr, nullptr, 0), kCodecDialogCancelled);
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
}

} // namespace
