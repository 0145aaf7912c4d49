#pragma once
// A render queue kept in a file, worked on through the real tvx-ae-host as After Effects works
// on the queue of an open project: items added, shown, rendered, their options opened and the
// Composition-menu commands chosen. Every run gets the test's own configuration folder.

#include "core/model/tvxOS.h"
#include "tests/shared/OutsideDriver.h"
#include "tests/shared/SettingsRecords.h"

#include <gtest/gtest.h>
#include <sstream>
#include <wx/base64.h>

namespace tvx::test::output_module {

inline const std::string kHost = std::string(TVX_BIN_DIR) + "/tvx-ae-host";
inline const std::string kDialogTitle = "Tessavox 1.12.2 for After Effects";
inline const std::string kDefaultDescription = "H264 Q=70 S=5";

struct Finished {
    std::optional<int> exitCode;
    std::string out;
    std::string errors;
};

// What `queue show` says of one item.
struct ShownItem {
    std::string comment;
    std::map<int, std::vector<std::uint8_t>> records; // by module position (1-based)
};

inline std::vector<ShownItem> ParseShownQueue(const std::string& listing) {
    std::vector<ShownItem> items;
    std::istringstream in(listing);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("item ", 0) == 0) {
            items.emplace_back();
        } else if (!items.empty() && line.rfind("  comment: ", 0) == 0) {
            items.back().comment = line.substr(11);
        } else if (!items.empty() && line.rfind("  record ", 0) == 0) {
            const auto colon = line.find(": ");
            const int module = std::stoi(line.substr(9, colon - 9));
            const wxMemoryBuffer bytes = wxBase64Decode(line.substr(colon + 2).c_str());
            const auto* data = static_cast<const std::uint8_t*>(bytes.GetData());
            items.back().records[module].assign(data, data + bytes.GetDataLen());
        }
    }
    return items;
}

// A queue file in the test's scratch folder and the host runs that work on it.
class AeQueue {
public:
    AeQueue(const ScratchFolder& scratch, std::filesystem::path configHome, bool display)
        : scratch_(scratch), configHome_(std::move(configHome)), display_(display),
          path_((scratch / "queue.txt").string()) {}

    const std::string& Path() const { return path_; }

    std::map<std::string, std::string> Environment() const {
        auto environment = GuiEnvironment(configHome_);
        if (!display_) {
            environment["DISPLAY"] = "";
            environment["WAYLAND_DISPLAY"] = "";
        }
        return environment;
    }

    // A run of the host, still going; its output in a folder of its own.
    std::unique_ptr<ProgramRun> Start(std::vector<std::string> args) {
        args.insert(args.begin(), kHost);
        const std::filesystem::path folder = scratch_ / ("run" + std::to_string(++runs_));
        std::filesystem::create_directories(folder);
        auto run = std::make_unique<ProgramRun>(args, Environment(), folder);
        EXPECT_TRUE(run->Started());
        return run;
    }

    Finished Run(std::vector<std::string> args) {
        auto run = Start(std::move(args));
        Finished finished;
        finished.exitCode = run->Wait(std::chrono::minutes(5));
        finished.out = run->Output();
        finished.errors = run->Errors();
        return finished;
    }

    // `queue --queue FILE add ARGS...`, which must succeed.
    void Add(std::vector<std::string> args) {
        args.insert(args.begin(), {"queue", "--queue", path_, "add"});
        const Finished added = Run(args);
        ASSERT_EQ(added.exitCode, 0) << added.out << added.errors;
    }

    std::vector<ShownItem> Show() {
        const Finished shown = Run({"queue", "--queue", path_, "show"});
        EXPECT_EQ(shown.exitCode, 0) << shown.errors;
        return ParseShownQueue(shown.out);
    }

    std::vector<std::string> Comments() {
        std::vector<std::string> comments;
        for (const ShownItem& item : Show())
            comments.push_back(item.comment);
        return comments;
    }

private:
    const ScratchFolder& scratch_;
    std::filesystem::path configHome_;
    bool display_;
    std::string path_;
    int runs_ = 0;
};

} // namespace tvx::test::output_module
