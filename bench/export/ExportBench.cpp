// Whole exports through the test host against ffmpeg alone. The host exports a synthetic
// sequence (1920x1080, or 3840x2160 with 16-bit frames for ProRes 4444 with alpha) at 24 fps with
// stereo audio through the exporter plug-in; ffmpeg alone then encodes the same raw frames and the
// same audio, read from files, with the same options. The same export with every encoder line
// handed to stock ffmpeg as it is (raw frames read from its pipe) is timed beside it, and the
// peak memory of the host with its encoder processes is held against that export's.
//
// A capture run first puts tvx_bench_capture in ffmpeg's place (TVX_FFMPEG): it keeps each
// encoder child's arguments, the raw frames that came through its pipe and the audio file the
// export made, then lets the real ffmpeg finish the export. The video child's arguments, inputs
// rewritten to those kept files, are what ffmpeg alone runs. Exports and ffmpeg-alone runs then
// alternate, so both see the same machine; times are medians of wall-clock time from start to
// exit, the export's including the host's own start, the audio pass and the end of the render.
//
// The host's peak memory (VmHWM of its own process, not of the encoder children) is read while
// it runs, for exports of several lengths: it must not grow with the frame count.
//
// Hap Q with alpha, which ffvantor encodes itself, is timed against the same export in Hap Q
// (stock ffmpeg's encoder), the two alternating in one run: what the alpha costs.
//
//   tvx_bench_premiere_export [--repetitions N] [--quick] [--table] [--folder DIR]
//                    [--only prores|prores960|prores4k|hap|hapq-alpha]

#include "bench/common/BenchOptions.h"
#include "bench/common/BenchStats.h"
#include "bench/export/ProgramRuns.h"
#include "platform/ChildProcess.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tvx::bench::Format;
using tvx::bench::ProgramRun;
using tvx::bench::ReadArgs;
using tvx::bench::ReadText;
using tvx::bench::ReportValue;
using tvx::bench::RunPiped;
using tvx::bench::RunProgram;

struct ExportCase {
    const char* name;                  // for --only
    const char* label;                 // in the table
    std::vector<std::string> settings; // host options: the codec and its settings
    int width, height;
    int frames, quickFrames;
    double goal;           // export time over ffmpeg alone, at most
    int runsPerRepetition; // cheap exports run more often: one run is at the mercy of the load
    bool growsLong;        // the host's memory is also read for an export four times as long
};

const ExportCase kCases[] = {
    // The everyday export. A short one is mostly what ffmpeg alone does not pay: the host's start,
    // the sound pass and the encoder's start; a long one is mostly the frames' way through.
    {"prores", "ProRes 422 HQ", {"--codec", "7"}, 1920, 1080, 240, 60, 1.25, 1, false},
    {"prores960", "ProRes 422 HQ", {"--codec", "7"}, 1920, 1080, 960, 240, 1.10, 1, false},
    // Frames of 66 MB: what the encoder's reading of its pipe costs shows most here.
    {"prores4k",
     "ProRes 4444 16-bit alpha",
     {"--codec", "8", "--alpha", "--param", "ADBEOvRenderAlpha=1"},
     3840,
     2160,
     48,
     24,
     1.10,
     1,
     false},
    {"hap", "Hap", {"--codec", "9"}, 1920, 1080, 240, 60, 1.10, 3, true},
};

// An export against the same export with other settings.
struct PairCase {
    const char* name;  // for --only
    const char* label; // in the table
    const char* referenceLabel;
    std::vector<std::string> settings;          // host options of the export timed
    std::vector<std::string> referenceSettings; // ... of the export it is held to
    double goal;                                // its time over the reference's, at most
    int runsPerRepetition;
};

const PairCase kPairs[] = {
    // The alpha texture is a quarter more data than Hap Q's colours.
    {"hapq-alpha",
     "Hap Q Alpha",
     "Hap Q",
     {"--codec", "10", "--alpha", "--param", "ADBEOvRenderAlpha=1"},
     {"--codec", "10"},
     1.5,
     2},
};

struct Options {
    int repetitions = 3;
    bool quick = false;
    bool table = false;
    fs::path folder;
    std::string only;
};

struct Baseline {
    std::vector<std::string> argv;
    std::vector<std::string> pipedArgv; // the same, the raw frames read from its standard input
    fs::path rawFrames;
    std::string report; // FFREPORT for ffmpeg alone, or empty
    uint64_t frameBytes = 0;
};

class ExportBench {
public:
    ExportBench(Options options) : options(std::move(options)) {
        tvx::bench::UseOwnSettingsFolder(this->options.folder);
    }

    bool Run(const ExportCase& c) {
        const int frames = options.quick ? c.quickFrames : c.frames;
        const fs::path output = options.folder / Format("export-%s.mov", c.name);
        Baseline baseline;
        if (!Capture(c, frames, output, baseline))
            return false;

        // Both once unmeasured: programs loaded, the kept files in the page cache.
        RunBaseline(baseline);
        std::vector<double> exportTimes, baselineTimes, exportCpu, baselineCpu, pipedTimes, peaks;
        std::vector<double> stockTimes, treePeaks, stockTreePeaks;
        for (int r = 0; r < options.repetitions * c.runsPerRepetition; ++r) {
            const ProgramRun host = RunHost(c, frames, output);
            const ProgramRun alone = RunBaseline(baseline);
            const ProgramRun piped = RunPipedBaseline(baseline);
            const ProgramRun stock = RunHost(c, frames, output, true);
            if (!host.ok || !alone.ok || !piped.ok || !stock.ok) {
                std::fprintf(stderr, "%s failed:\n%s%s%s%s", c.label, host.errors.c_str(),
                             alone.errors.c_str(), piped.errors.c_str(), stock.errors.c_str());
                return false;
            }
            stockTimes.push_back(stock.seconds);
            treePeaks.push_back(double(host.treePeakKb));
            stockTreePeaks.push_back(double(stock.treePeakKb));
            exportTimes.push_back(host.seconds);
            baselineTimes.push_back(alone.seconds);
            exportCpu.push_back(host.cpuSeconds);
            baselineCpu.push_back(alone.cpuSeconds);
            pipedTimes.push_back(piped.seconds);
            std::printf("  run %d: export %.2f s (cpu %.2f s, peak %.1f MB), ffmpeg alone %.2f s "
                        "(cpu %.2f s), ffmpeg through a plain pipe %.2f s, export with stock "
                        "ffmpeg reading the pipe %.2f s (peak %.1f MB)\n",
                        r + 1, host.seconds, host.cpuSeconds, double(host.treePeakKb) / 1024,
                        alone.seconds, alone.cpuSeconds, piped.seconds, stock.seconds,
                        double(stock.treePeakKb) / 1024);
            peaks.push_back(double(host.peakKb));
        }
        const double ours = tvx::bench::Median(exportTimes);
        const double alone = tvx::bench::Median(baselineTimes);
        const double ratio = ours / alone;
        const double piped = tvx::bench::Median(pipedTimes);
        const double oursCpu = tvx::bench::Median(exportCpu);
        const double aloneCpu = tvx::bench::Median(baselineCpu);
        const double stock = tvx::bench::Median(stockTimes);
        const double treePeak = tvx::bench::Median(treePeaks);
        const double stockTreePeak = tvx::bench::Median(stockTreePeaks);
        const std::string label =
            Format("%s %dx%d, %d frames, stereo", c.label, c.width, c.height, frames);
        std::printf("export %-40s export %.2f s  ffmpeg alone %.2f s  ratio %.3f\n", label.c_str(),
                    ours, alone, ratio);
        if (options.table) {
            tvx::bench::PrintRow("export", label, Format("%.2f s", ours),
                                 Format("ffmpeg alone %.2f s", alone),
                                 Format("%.3fx ffmpeg alone", ratio), Format("<= %.2fx", c.goal),
                                 ratio <= c.goal ? "yes" : "NO");
            tvx::bench::PrintRow("export", label, Format("%.2f s", ours),
                                 Format("ffmpeg through a pipe %.2f s", piped),
                                 Format("%.3fx ffmpeg through a pipe", ours / piped), "-", "-");
            // What the encoder's own reading of the raw frames gains over stock ffmpeg's.
            tvx::bench::PrintRow("export", label, Format("%.2f s", ours),
                                 Format("stock ffmpeg reading the pipe %.2f s", stock),
                                 Format("%.3fx", ours / stock), "-", "-");
            // Host, encoder and its stages together, at their peak, against the same export
            // with stock ffmpeg reading the pipe.
            tvx::bench::PrintRow(
                "memory", Format("%s host and encoders peak", c.label),
                Format("%.1f MB", treePeak / 1024),
                Format("stock ffmpeg reading the pipe %.1f MB", stockTreePeak / 1024),
                Format("%.3fx", treePeak / stockTreePeak), "<= 1.00x",
                treePeak <= stockTreePeak ? "yes" : "NO");
            // Work done, all processes together: steadier than wall time on a busy machine.
            tvx::bench::PrintRow("export cpu", label, Format("%.2f s", oursCpu),
                                 Format("ffmpeg alone %.2f s", aloneCpu),
                                 Format("%.3fx ffmpeg alone", oursCpu / aloneCpu), "-", "-");
        }
        return Memory(c, frames, tvx::bench::Median(peaks), baseline.frameBytes);
    }

    bool Run(const PairCase& c) {
        const int frames = options.quick ? 60 : 240;
        const fs::path output = options.folder / Format("export-%s.mov", c.name);
        const fs::path referenceOutput = options.folder / Format("export-%s-reference.mov", c.name);
        // Both once unmeasured: programs loaded, the machine warm.
        if (!RunHost(c.settings, frames, output).ok ||
            !RunHost(c.referenceSettings, frames, referenceOutput).ok)
            return false;
        std::vector<double> times, referenceTimes, cpu, referenceCpu;
        for (int r = 0; r < options.repetitions * c.runsPerRepetition; ++r) {
            const ProgramRun ours = RunHost(c.settings, frames, output);
            const ProgramRun reference = RunHost(c.referenceSettings, frames, referenceOutput);
            if (!ours.ok || !reference.ok)
                return false;
            times.push_back(ours.seconds);
            referenceTimes.push_back(reference.seconds);
            cpu.push_back(ours.cpuSeconds);
            referenceCpu.push_back(reference.cpuSeconds);
            std::printf("  run %d: %s %.2f s (cpu %.2f s), %s %.2f s (cpu %.2f s)\n", r + 1,
                        c.label, ours.seconds, ours.cpuSeconds, c.referenceLabel, reference.seconds,
                        reference.cpuSeconds);
        }
        const double ours = tvx::bench::Median(times);
        const double reference = tvx::bench::Median(referenceTimes);
        const double ratio = ours / reference;
        const std::string label = Format("%s 1920x1080, %d frames, stereo", c.label, frames);
        std::printf("export %-40s export %.2f s  %s %.2f s  ratio %.3f\n", label.c_str(), ours,
                    c.referenceLabel, reference, ratio);
        if (options.table) {
            tvx::bench::PrintRow("export", label, Format("%.2f s", ours),
                                 Format("%s %.2f s", c.referenceLabel, reference),
                                 Format("%.3fx %s", ratio, c.referenceLabel),
                                 Format("<= %.2fx", c.goal), ratio <= c.goal ? "yes" : "NO");
            tvx::bench::PrintRow(
                "export cpu", label, Format("%.2f s", tvx::bench::Median(cpu)),
                Format("%s %.2f s", c.referenceLabel, tvx::bench::Median(referenceCpu)),
                Format("%.3fx %s", tvx::bench::Median(cpu) / tvx::bench::Median(referenceCpu),
                       c.referenceLabel),
                "-", "-");
        }
        return true;
    }

private:
    std::vector<std::string> HostArgs(const std::vector<std::string>& settings, int frames,
                                      const fs::path& output, int width = 1920, int height = 1080) {
        std::vector<std::string> args = {TVX_BIN_DIR "/tvx-ppro-host",
                                         "--out",
                                         output.string(),
                                         "--frames",
                                         std::to_string(frames),
                                         "--width",
                                         std::to_string(width),
                                         "--height",
                                         std::to_string(height),
                                         "--fps",
                                         "24",
                                         "--audio",
                                         "2"};
        args.insert(args.end(), settings.begin(), settings.end());
        return args;
    }

    std::vector<std::string> HostArgs(const ExportCase& c, int frames, const fs::path& output) {
        return HostArgs(c.settings, frames, output, c.width, c.height);
    }

    ProgramRun RunHost(const std::vector<std::string>& settings, int frames,
                       const fs::path& output) {
        ProgramRun run = RunProgram(HostArgs(settings, frames, output));
        if (!run.ok)
            std::fprintf(stderr, "export of %d frames failed:\n%s", frames, run.errors.c_str());
        return run;
    }

    // `stock`: every encoder line goes to stock ffmpeg as it is, raw frames through its pipe.
    ProgramRun RunHost(const ExportCase& c, int frames, const fs::path& output,
                       bool stock = false) {
        if (stock)
            setenv("TVX_STOCK_FFMPEG", "1", 1);
        ProgramRun run = RunProgram(HostArgs(c, frames, output));
        unsetenv("TVX_STOCK_FFMPEG");
        if (!run.ok)
            std::fprintf(stderr, "export of %d frames failed:\n%s", frames, run.errors.c_str());
        return run;
    }

    ProgramRun RunPipedBaseline(const Baseline& baseline) {
        if (!baseline.report.empty())
            setenv("FFREPORT", baseline.report.c_str(), 1);
        ProgramRun run = RunPiped(baseline.pipedArgv, baseline.rawFrames);
        unsetenv("FFREPORT");
        return run;
    }

    ProgramRun RunBaseline(const Baseline& baseline) {
        if (!baseline.report.empty())
            setenv("FFREPORT", baseline.report.c_str(), 1);
        ProgramRun run = RunProgram(baseline.argv);
        unsetenv("FFREPORT");
        return run;
    }

    bool Capture(const ExportCase& c, int frames, const fs::path& output, Baseline& baseline) {
        const fs::path captured = options.folder / Format("capture-%s", c.name);
        std::error_code ignored;
        fs::remove_all(captured, ignored);
        fs::create_directories(captured);
        setenv("TVX_FFMPEG", TVX_BIN_DIR "/tvx_bench_capture", 1);
        setenv("TVX_BENCH_CAPTURE", captured.c_str(), 1);
        setenv("TVX_BENCH_REAL_FFMPEG", TVX_FFMPEG_PATH, 1);
        // Stock ffmpeg's line with its raw frames, which is what ffmpeg alone runs.
        const ProgramRun run = RunHost(c, frames, output, true);
        unsetenv("TVX_FFMPEG");
        if (!run.ok)
            return false;
        for (int n = 0; fs::exists(captured / Format("child-%d.args", n)); ++n) {
            std::vector<std::string> args = ReadArgs(captured / Format("child-%d.args", n));
            bool video = false;
            for (const std::string& arg : args)
                video = video || arg == "rawvideo";
            if (!video || args.size() < 2)
                continue;
            args.back() = (options.folder / Format("alone-%s.mov", c.name)).string();
            baseline.argv = {TVX_FFMPEG_PATH};
            baseline.argv.insert(baseline.argv.end(), args.begin(), args.end());
            baseline.rawFrames = captured / Format("child-%d.in0", n);
            baseline.pipedArgv = baseline.argv;
            for (std::string& arg : baseline.pipedArgv) {
                if (arg == baseline.rawFrames.string())
                    arg = "-";
            }
            const fs::path env = captured / Format("child-%d.env", n);
            if (fs::exists(env)) {
                baseline.report =
                    ReportValue(ReadText(env), options.folder / Format("alone-%s.log", c.name));
            }
            baseline.frameBytes =
                fs::file_size(captured / Format("child-%d.in0", n)) / uint64_t(frames);
            return true;
        }
        std::fprintf(stderr, "%s: the capture run kept no video encoder child\n", c.label);
        return false;
    }

    // The host's peak for a short and a long export against the timed ones: it must not grow with
    // the frame count. The short export also sets the bound's scale: frames in flight.
    bool Memory(const ExportCase& c, int frames, double peakKb, uint64_t frameBytes) {
        const fs::path output = options.folder / Format("memory-%s.mov", c.name);
        const int shortRun = 24;
        const int longRun = options.quick ? 4 * frames : (c.growsLong ? 4 * frames : frames);
        const ProgramRun small = RunHost(c, shortRun, output);
        ProgramRun large;
        if (longRun != frames)
            large = RunHost(c, longRun, output);
        // The same export cancelled before its first frame: the host, the plug-in, the session
        // and the audio pass, everything but frames.
        std::vector<std::string> idleArgs = HostArgs(c, frames, output);
        idleArgs.insert(idleArgs.end(), {"--cancel-at-frame", "0"});
        const ProgramRun idle = RunProgram(idleArgs);
        std::error_code ignored;
        fs::remove(output, ignored);
        fs::remove(output.string() + ".log", ignored);
        if (!small.ok || (longRun != frames && !large.ok))
            return false;
        const double frameMb = double(frameBytes) / (1 << 20);
        const double mostKb = std::max(peakKb, double(large.peakKb));
        const int mostFrames = longRun != frames ? longRun : frames;
        const double growthFrames = (mostKb - double(small.peakKb)) / 1024 / frameMb;
        std::printf("memory %-14s host peak %.1f MB at %d frames, %.1f MB at %d frames", c.label,
                    double(small.peakKb) / 1024, shortRun, peakKb / 1024, frames);
        if (longRun != frames)
            std::printf(", %.1f MB at %d frames", double(large.peakKb) / 1024, longRun);
        std::printf("; without frames %.1f MB; encoder frame %.1f MB\n", double(idle.peakKb) / 1024,
                    frameMb);
        if (options.table) {
            tvx::bench::PrintRow(
                "memory", Format("%s host peak, %d vs %d frames", c.label, mostFrames, shortRun),
                Format("%.1f MB", mostKb / 1024),
                Format("%.1f MB at %d frames", double(small.peakKb) / 1024, shortRun),
                Format("%+.2f frames of %.1f MB", growthFrames, frameMb), "growth < 1 frame",
                growthFrames < 1 ? "yes" : "NO");
            if (idle.peakKb > 0) {
                const double overIdle = (mostKb - double(idle.peakKb)) / 1024 / frameMb;
                tvx::bench::PrintRow("memory", Format("%s host peak over no frames", c.label),
                                     Format("%.1f MB", mostKb / 1024),
                                     Format("no frames %.1f MB", double(idle.peakKb) / 1024),
                                     Format("%.1f frames of %.1f MB", overIdle, frameMb),
                                     "<= 4 frames", overIdle <= 4 ? "yes" : "NO");
            }
        }
        return true;
    }

    Options options;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        if (tvx::bench::TakeCommonOption(argc, argv, i, options))
            continue;
        if (std::string(argv[i]) == "--only" && i + 1 < argc)
            options.only = argv[++i];
        else
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: tvx_bench_premiere_export [--repetitions N] [--quick] [--table] "
                     "[--folder DIR] [--only prores|prores960|prores4k|hap|hapq-alpha]\n");
        return 2;
    }
    options.folder = tvx::bench::ExportBenchFolder(options.folder, "premiere_export");
    ExportBench bench(options);
    bool ok = true;
    for (const ExportCase& c : kCases) {
        if (options.only.empty() || options.only == c.name)
            ok = bench.Run(c) && ok;
    }
    for (const PairCase& c : kPairs) {
        if (options.only.empty() || options.only == c.name)
            ok = bench.Run(c) && ok;
    }
    // The kept frames are large: nothing stays behind but the last outputs.
    std::error_code ignored;
    for (const ExportCase& c : kCases)
        fs::remove_all(options.folder / Format("capture-%s", c.name), ignored);
    return ok ? 0 : 1;
}
