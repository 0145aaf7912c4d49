// Loading each plug-in against loading the toolkit it needs (wxBase, GTK 3 and the toolkit's
// core): a host loads every plug-in when it starts, so what a plug-in loads beyond the toolkit
// is paid at every start of the host. Each measure is one load in a fresh process
// (tvx_bench_load_timer), the cases taking turns so that all see the same machine; the figures
// are medians. The toolkit with its web view library, which the settings dialog loads when it
// first shows the User Guide, is timed beside them: what a plug-in linking it would pay.
//
//   tvx_bench_load [--repetitions N] [--quick] [--table] [--folder DIR]

#include "bench/common/BenchOptions.h"
#include "bench/common/BenchStats.h"
#include "platform/ChildProcess.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tvx::bench::Format;

struct Options {
    int repetitions = 3;
    bool quick = false;
    bool table = false;
    std::filesystem::path folder;
};

struct LoadCase {
    std::string label;
    std::vector<std::string> libraries;
    double goal; // its load over the toolkit's, at most; 0 for none
    std::vector<double> milliseconds;
};

std::vector<std::string> ToolkitLibraries() {
    std::vector<std::string> names;
    std::istringstream list(TVX_TOOLKIT_LIBRARIES);
    std::string name;
    while (std::getline(list, name, ':'))
        names.push_back(name);
    return names;
}

// One load in a fresh process, in milliseconds; negative when it failed, with the timer's words.
double TimeOneLoad(const std::vector<std::string>& libraries, std::string& errors) {
    std::vector<std::string> argv{TVX_BIN_DIR "/tvx_bench_load_timer"};
    argv.insert(argv.end(), libraries.begin(), libraries.end());
    tvx::ChildProcess timer;
    tvx::ChildProcess::StartStep step;
    if (!timer.Start(argv, step)) {
        errors = "cannot start " + argv[0];
        return -1;
    }
    timer.CloseInput();
    std::string said;
    char buffer[512];
    ptrdiff_t n;
    while ((n = timer.ReadError(buffer, sizeof buffer)) > 0)
        said.append(buffer, size_t(n));
    timer.Wait();
    if (timer.ExitCode() != 0) {
        errors = said;
        return -1;
    }
    return std::atof(said.c_str()) / 1000.0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!tvx::bench::ParseCommonOptions(argc, argv, options)) {
        std::fprintf(
            stderr, "usage: tvx_bench_load [--repetitions N] [--quick] [--table] [--folder DIR]\n");
        return 2;
    }
    const std::vector<std::string> toolkit = ToolkitLibraries();
    std::vector<std::string> withWebView = toolkit;
    withWebView.push_back(TVX_WX_WEBVIEW_LIBRARY);
    std::vector<LoadCase> cases{
        {"toolkit (wxBase, GTK 3, wx core)", toolkit, 0, {}},
        {"TessavoxPPME.so", {TVX_BIN_DIR "/TessavoxPPME.so"}, 1.5, {}},
        {"TessavoxAE.so", {TVX_BIN_DIR "/TessavoxAE.so"}, 1.5, {}},
        {"toolkit and its web view", withWebView, 0, {}},
    };
    // Loads are short and at the mercy of every other process: many of them.
    const int rounds = (options.quick ? 5 : 15) * options.repetitions;
    std::string errors;
    for (int round = -1; round < rounds; ++round) {
        for (LoadCase& c : cases) {
            const double ms = TimeOneLoad(c.libraries, errors);
            if (ms < 0) {
                std::fprintf(stderr, "loading %s failed: %s\n", c.label.c_str(), errors.c_str());
                return 1;
            }
            // The first round only brings the files into the page cache.
            if (round >= 0)
                c.milliseconds.push_back(ms);
        }
    }
    const double toolkitMs = tvx::bench::Median(cases[0].milliseconds);
    for (const LoadCase& c : cases) {
        const double ms = tvx::bench::Median(c.milliseconds);
        const double ratio = ms / toolkitMs;
        std::printf("load %-34s %.1f ms  %.2fx the toolkit (%d loads)\n", c.label.c_str(), ms,
                    ratio, int(c.milliseconds.size()));
        if (options.table && &c != &cases[0]) {
            tvx::bench::PrintRow(
                "load", c.label, Format("%.1f ms", ms), Format("toolkit %.1f ms", toolkitMs),
                Format("%.2fx the toolkit", ratio), c.goal > 0 ? Format("<= %.2fx", c.goal) : "-",
                c.goal > 0 ? (ratio <= c.goal ? "yes" : "NO") : "-");
        }
    }
    return 0;
}
