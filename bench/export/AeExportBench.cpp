// The After Effects flow against ffmpeg alone: tvx-ae-host renders a synthetic comp (1920x1080,
// 24 fps, stereo sound) through the output module, which streams the frames and the sound into
// two encoder processes side by side and then has a third put them together in the .mov. ffmpeg
// alone encodes the same raw frames and the same sound, read from files, into the same file in
// one process, with the video line's options and the sound line's codec.
//
// A capture run first puts tvx_bench_capture in ffmpeg's place (TVX_FFMPEG): it keeps each
// encoder child's arguments and the raw frames and sound that came through its pipe. Renders and
// ffmpeg-alone runs then alternate, so both see the same machine; times are medians of wall time
// from start to exit, the render's including the host's own start and the mux.
//
//   tvx_bench_aftereffects_export [--repetitions N] [--quick] [--table] [--folder DIR]

#include "bench/common/BenchOptions.h"
#include "bench/common/BenchStats.h"
#include "bench/export/ProgramRuns.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tvx::bench::Format;
using tvx::bench::ProgramRun;

struct AeCase {
    const char* label;                 // in the table
    std::vector<std::string> settings; // host options: the codec and its settings
    int frames, quickFrames;
    double goal; // render time over ffmpeg alone, at most
};

const AeCase kCases[] = {
    {"After Effects ProRes 422 HQ", {"--codec", "7"}, 240, 60, 1.15},
};

struct Options {
    int repetitions = 3;
    bool quick = false;
    bool table = false;
    fs::path folder;
};

// One kept encoder child: its arguments, the index of its input's file among them (the one
// after "-i"), and the FFREPORT it was started with.
struct CapturedChild {
    std::vector<std::string> args;
    size_t input = 0;
    std::string report;
};

bool Has(const std::vector<std::string>& args, const std::string& value) {
    return std::find(args.begin(), args.end(), value) != args.end();
}

// The one input of a child; false for the mux, which reads two.
bool SingleInput(CapturedChild& child) {
    int inputs = 0;
    for (size_t i = 0; i + 1 < child.args.size(); ++i) {
        if (child.args[i] == "-i") {
            child.input = i + 1;
            ++inputs;
        }
    }
    return inputs == 1;
}

// ffmpeg alone: the frames' input, the sound's input options and file, the video line's options,
// the sound line's codec, both streams into one output.
std::vector<std::string> AloneArgs(const CapturedChild& video, const CapturedChild& sound,
                                   const fs::path& output) {
    std::vector<std::string> argv{TVX_FFMPEG_PATH};
    argv.insert(argv.end(), video.args.begin(), video.args.begin() + long(video.input) + 1);
    // The sound's input options start at its format, after the options every child takes.
    auto soundStart = std::find(sound.args.begin(), sound.args.end(), "-f");
    argv.insert(argv.end(), soundStart, sound.args.begin() + long(sound.input) + 1);
    argv.insert(argv.end(), video.args.begin() + long(video.input) + 1, video.args.end() - 1);
    argv.insert(argv.end(), {"-map", "0:v:0", "-map", "1:a:0"});
    argv.insert(argv.end(), sound.args.begin() + long(sound.input) + 1, sound.args.end() - 1);
    argv.push_back(output.string());
    return argv;
}

class AeExportBench {
public:
    explicit AeExportBench(Options options) : options(std::move(options)) {
        tvx::bench::UseOwnSettingsFolder(this->options.folder);
    }

    bool Run(const AeCase& c) {
        const int frames = options.quick ? c.quickFrames : c.frames;
        const fs::path output = options.folder / "render-ae.mov";
        std::vector<std::string> alone;
        std::string report;
        if (!Capture(c, frames, output, alone, report))
            return false;
        // Both once unmeasured: programs loaded, the kept files in the page cache.
        RunAlone(alone, report);
        std::vector<double> renderTimes, aloneTimes, renderCpu, aloneCpu;
        for (int r = 0; r < options.repetitions; ++r) {
            const ProgramRun render = tvx::bench::RunProgram(HostArgs(c, frames, output));
            const ProgramRun baseline = RunAlone(alone, report);
            if (!render.ok || !baseline.ok) {
                std::fprintf(stderr, "%s failed:\n%s%s", c.label, render.errors.c_str(),
                             baseline.errors.c_str());
                return false;
            }
            renderTimes.push_back(render.seconds);
            aloneTimes.push_back(baseline.seconds);
            renderCpu.push_back(render.cpuSeconds);
            aloneCpu.push_back(baseline.cpuSeconds);
            std::printf("  run %d: render %.2f s (cpu %.2f s), ffmpeg alone %.2f s (cpu %.2f s)\n",
                        r + 1, render.seconds, render.cpuSeconds, baseline.seconds,
                        baseline.cpuSeconds);
        }
        const double ours = tvx::bench::Median(renderTimes);
        const double reference = tvx::bench::Median(aloneTimes);
        const double ratio = ours / reference;
        const std::string label = Format("%s 1920x1080, %d frames, stereo", c.label, frames);
        std::printf("render %-40s render %.2f s  ffmpeg alone %.2f s  ratio %.3f\n", label.c_str(),
                    ours, reference, ratio);
        if (options.table) {
            tvx::bench::PrintRow("export", label, Format("%.2f s", ours),
                                 Format("ffmpeg alone %.2f s", reference),
                                 Format("%.3fx ffmpeg alone", ratio), Format("<= %.2fx", c.goal),
                                 ratio <= c.goal ? "yes" : "NO");
            const double cpu = tvx::bench::Median(renderCpu);
            const double referenceCpu = tvx::bench::Median(aloneCpu);
            tvx::bench::PrintRow("export cpu", label, Format("%.2f s", cpu),
                                 Format("ffmpeg alone %.2f s", referenceCpu),
                                 Format("%.3fx ffmpeg alone", cpu / referenceCpu), "-", "-");
        }
        std::error_code ignored;
        fs::remove_all(options.folder / "capture-ae", ignored);
        return true;
    }

private:
    std::vector<std::string> HostArgs(const AeCase& c, int frames, const fs::path& output) {
        std::vector<std::string> args = {TVX_BIN_DIR "/tvx-ae-host",
                                         "render",
                                         "--out",
                                         output.string(),
                                         "--frames",
                                         std::to_string(frames),
                                         "--width",
                                         "1920",
                                         "--height",
                                         "1080",
                                         "--fps",
                                         "24",
                                         "--audio",
                                         "2"};
        args.insert(args.end(), c.settings.begin(), c.settings.end());
        return args;
    }

    ProgramRun RunAlone(const std::vector<std::string>& argv, const std::string& report) {
        if (!report.empty())
            setenv("FFREPORT", report.c_str(), 1);
        ProgramRun run = tvx::bench::RunProgram(argv);
        unsetenv("FFREPORT");
        return run;
    }

    bool Capture(const AeCase& c, int frames, const fs::path& output,
                 std::vector<std::string>& alone, std::string& report) {
        const fs::path captured = options.folder / "capture-ae";
        std::error_code ignored;
        fs::remove_all(captured, ignored);
        fs::create_directories(captured);
        setenv("TVX_FFMPEG", TVX_BIN_DIR "/tvx_bench_capture", 1);
        setenv("TVX_BENCH_CAPTURE", captured.c_str(), 1);
        setenv("TVX_BENCH_REAL_FFMPEG", TVX_FFMPEG_PATH, 1);
        // Stock ffmpeg's lines, which are what ffmpeg alone runs.
        setenv("TVX_STOCK_FFMPEG", "1", 1);
        const ProgramRun run = tvx::bench::RunProgram(HostArgs(c, frames, output));
        unsetenv("TVX_STOCK_FFMPEG");
        unsetenv("TVX_FFMPEG");
        if (!run.ok) {
            std::fprintf(stderr, "the capture render failed:\n%s", run.errors.c_str());
            return false;
        }
        CapturedChild video, sound;
        bool haveVideo = false, haveSound = false;
        for (int n = 0; fs::exists(captured / Format("child-%d.args", n)); ++n) {
            CapturedChild child;
            child.args = tvx::bench::ReadArgs(captured / Format("child-%d.args", n));
            if (child.args.size() < 2 || !SingleInput(child))
                continue;
            const fs::path env = captured / Format("child-%d.env", n);
            if (fs::exists(env))
                child.report = tvx::bench::ReportValue(tvx::bench::ReadText(env),
                                                       options.folder / "alone-ae.log");
            if (Has(child.args, "rawvideo")) {
                video = child;
                haveVideo = true;
            } else if (Has(child.args, "-f")) {
                sound = child;
                haveSound = true;
            }
        }
        if (!haveVideo || !haveSound) {
            std::fprintf(stderr, "%s: the capture run kept no video or no sound child\n", c.label);
            return false;
        }
        alone = AloneArgs(video, sound, options.folder / "alone-ae.mov");
        report = video.report;
        return true;
    }

    Options options;
};

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!tvx::bench::ParseCommonOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: tvx_bench_aftereffects_export [--repetitions N] [--quick] [--table] "
                     "[--folder DIR]\n");
        return 2;
    }
    options.folder = tvx::bench::ExportBenchFolder(options.folder, "aftereffects_export");
    AeExportBench bench(options);
    bool ok = true;
    for (const AeCase& c : kCases)
        ok = bench.Run(c) && ok;
    return ok ? 0 : 1;
}
