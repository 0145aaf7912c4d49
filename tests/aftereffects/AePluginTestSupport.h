#pragma once
// What the output module's tests share: a test host aimed at the built plug-in with its entry
// called, output modules made in its project, and the settings records held in handles.

#include "core/model/tvxOS.h"
#include "testhosts/aftereffects/AeHost.h"
#include "tests/shared/RenderedFiles.h"
#include "tests/shared/SettingsRecords.h"

#include <cstring>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tvx::test::output_module {

namespace fs = std::filesystem;
using aehost::AeHost;
using aehost::AeHostOptions;

inline AeHostOptions PluginOptions() {
    AeHostOptions o;
    o.pluginPath = std::string(TVX_BIN_DIR) + "/TessavoxAE.so";
    return o;
}

constexpr std::size_t kOptionsSize = 272;

// A host with the plug-in loaded and registered, in a scratch folder of the test's own.
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("TVX_FFMPEG");
        host = std::make_unique<AeHost>(options);
        std::string error;
        ASSERT_TRUE(host->Load(error)) << error;
        ASSERT_EQ(host->CallEntry(), ae::kErrNone);
        ASSERT_EQ(host->Registration().modules.size(), 2u);
    }
    // An output module of a new item using "Tessavox .mov" (2) or ".mp4" (3).
    ae::OutputModuleRec& NewModule(int moduleIndex) {
        ae::CompRec& comp = host->Project().AddComp();
        ae::RQItemRec& item = host->Project().AddItem(comp);
        return host->AddOutputModule(
            item, host->FindModule(moduleIndex == 3 ? "Tessavox .mp4" : "Tessavox .mov"));
    }
    std::vector<std::uint8_t> Bytes(ae::MemHandle handle) { return host->Handles().Bytes(handle); }
    tvxOS RecordIn(ae::MemHandle handle) { return RecordFrom(Bytes(handle)); }
    static std::uint64_t PointerIn(const std::vector<std::uint8_t>& bytes) {
        std::uint64_t p = 0;
        if (bytes.size() >= kOptionsSize) {
            std::memcpy(&p, bytes.data() + 264, 8);
        }
        return p;
    }
    // Disposes every module's options, then asks for an empty ledger.
    void ExpectBalancedAfterDisposal(std::vector<ae::OutputModuleRec*> modules) {
        for (ae::OutputModuleRec* om : modules) {
            if (om->spec.options != nullptr) {
                EXPECT_EQ(host->DisposeOutputOptions(*om, om->spec.options), ae::kErrNone);
            }
        }
        EXPECT_TRUE(host->BalanceProblems().empty())
            << ::testing::PrintToString(host->BalanceProblems());
    }

    test::ScratchFolder scratch{"tvx-export", test::ScratchFolder::kWithSettings};
    AeHostOptions options = PluginOptions();
    std::unique_ptr<AeHost> host;
};

// The processes this test process started that have not been reaped.
inline std::vector<std::string> LiveChildren() {
    std::vector<std::string> children;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) {
        return children;
    }
    while (dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') {
            continue;
        }
        std::ifstream in(std::string("/proc/self/task/") + task->d_name + "/children");
        std::string pid;
        while (in >> pid) {
            children.push_back(pid);
        }
    }
    closedir(tasks);
    return children;
}

} // namespace tvx::test::output_module
