/*
 * Tests starting and stopping the toolkit application with InitToolkit and ShutdownToolkit.
 * Without a display the start fails and no application is left. With a display, the started
 * application is a GUI one and carries its name. A second start is refused while the first
 * argument is false, and the application stays the same; with true, a second start succeeds.
 */
#include "core/util/Toolkit.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <wx/app.h>
#include <wx/stdpaths.h>

namespace {

// A DISPLAY that is set but empty counts as no display.
bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && display[0] != '\0';
}

// Each test runs in a process of its own under ctest; the toolkit is stopped again anyway.
class ToolkitStop {
public:
    // Stops the toolkit when the test ends, even after a skip or a failed ASSERT.
    ~ToolkitStop() { ShutdownToolkit(); }
};

TEST(Toolkit, StartWithoutDisplayFails) {
    const char* old = std::getenv("DISPLAY");
    // Copied before unsetenv, since the pointer getenv returned need not stay valid once the
    // environment changes.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ToolkitStop stop;
    testing::internal::CaptureStderr(); // the toolkit says why on standard error
    EXPECT_FALSE(InitToolkit(true, true, true));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(wxTheApp, nullptr);
    // Stopping succeeds even though nothing was started.
    EXPECT_TRUE(ShutdownToolkit());
    if (saved)
        setenv("DISPLAY", saved->c_str(), 1);
}

TEST(Toolkit, StartNamesTheApplicationAndRefusesASecondStart) {
    if (!HasDisplay())
        GTEST_SKIP() << "needs the test display";
    ToolkitStop stop;
    ASSERT_TRUE(InitToolkit(false, false, true));
    ASSERT_NE(wxTheApp, nullptr);
    EXPECT_TRUE(wxTheApp->IsGUI());
    EXPECT_EQ(wxTheApp->GetAppName(), "Tessavox");
    EXPECT_EQ(wxTheApp->GetVendorName(), "Orvalen");
    const wxAppConsole* first = wxTheApp;
    EXPECT_FALSE(InitToolkit(false, true, true)) << "no restart allowed";
    EXPECT_EQ(wxTheApp, first);
    EXPECT_TRUE(ShutdownToolkit());
    EXPECT_EQ(wxTheApp, nullptr);
}

TEST(Toolkit, RestartShutsTheOldApplicationDown) {
    if (!HasDisplay())
        GTEST_SKIP() << "needs the test display";
    ToolkitStop stop;
    ASSERT_TRUE(InitToolkit(true, true, true));
    ASSERT_TRUE(InitToolkit(true, true, true));
    ASSERT_NE(wxTheApp, nullptr);
    EXPECT_EQ(wxTheApp->GetAppName(), "Tessavox");
}

} // namespace
