// A real host has no GUI toolkit, web engine or download library in its process when it loads a
// plug-in: the plug-in brings what it needs. A test host that had them mapped already would hide
// a plug-in that leaves one out of its own links, or that loads one earlier than it should. Each
// host program loads a probe in place of the plug-in, which copies the process's memory map at
// that moment.

#include "tests/shared/FileContents.h"
#include "tests/shared/RunProgram.h"
#include "tests/shared/ScratchFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace tvx::test {
namespace {

struct HostCase {
    const char* name;
    const char* program;
    std::vector<std::string> words; // before --plugin
    const char* entryName;          // what the host looks for in what it loaded
};

void PrintTo(const HostCase& c, std::ostream* os) {
    *os << c.name;
}

const HostCase kHosts[] = {
    {"PremiereHost", "tvx-ppro-host", {}, "xSDKExport"},
    {"AfterEffectsHost", "tvx-ae-host", {"register"}, "EntryPointFunc"},
};

// What a host process must not have mapped before it loads the plug-in: the toolkit's GUI
// libraries and GTK under them, the web engine, and libcurl.
const char* const kNotInTheHost[] = {
    "libgtk-", "libgdk-", "libwx_gtk3u_", "libwebkit2gtk", "libjavascriptcoregtk", "libcurl"};

class HostProcessMapsTest : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostProcessMapsTest, NoGuiWebEngineOrCurlBeforeThePlugin) {
    const HostCase& host = GetParam();
    ScratchFolder folder("tvx-host-maps");
    const std::string mapsPath = (folder / "maps").string();
    const std::string probe = TVX_MAPS_PROBE;
    std::vector<std::string> argv = {"/usr/bin/env", "TVX_MAPS_PROBE_OUT=" + mapsPath,
                                     std::string(TVX_BIN_DIR) + "/" + host.program};
    argv.insert(argv.end(), host.words.begin(), host.words.end());
    argv.insert(argv.end(), {"--plugin", probe});

    const ProgramResult run = RunProgram(argv);
    ASSERT_TRUE(run.started);
    // The host went as far as its plug-in loader, loaded the probe and found no entry in it.
    EXPECT_EQ(run.exitCode, 2) << run.errors;
    EXPECT_NE(run.errors.find("does not export " + std::string(host.entryName)), std::string::npos)
        << run.errors;

    ASSERT_TRUE(std::filesystem::exists(mapsPath))
        << "the probe wrote no map; the host said: " << run.errors;
    std::istringstream maps(ReadFile(mapsPath));
    ASSERT_NE(maps.str().find(host.program), std::string::npos) << maps.str();
    ASSERT_NE(maps.str().find("tvx_maps_probe.so"), std::string::npos) << maps.str();
    std::vector<std::string> lines;
    for (std::string line; std::getline(maps, line);) {
        lines.push_back(line);
    }
    for (const char* library : kNotInTheHost) {
        std::string found;
        for (const std::string& line : lines) {
            if (line.find(library) != std::string::npos) {
                found += line + "\n";
            }
        }
        EXPECT_EQ(found, "") << host.program << " had " << library << " mapped before the plug-in";
    }
}

INSTANTIATE_TEST_SUITE_P(HostPrograms, HostProcessMapsTest, ::testing::ValuesIn(kHosts),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::test
