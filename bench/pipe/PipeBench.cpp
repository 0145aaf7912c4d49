// Raw frame throughput through the encoder runner: frames written with
// ListenFFmpegThread::WriteToEncoder into "ffvantor ... -f rawvideo -i - -f null -", against
// ffmpeg reading the same bytes from a file with the same options. The null muxer keeps the
// encoder out of the way, so the figure is what the pipe costs next to reading a cached file.
//
// A third figure shows what ffmpeg reading a pipe can do at best here: the same frames through a
// plain pipe, each written whole with write() as cat would, without the runner. Where the runner
// matches it, what is left of the gap to the file is ffmpeg's own reading of a pipe.
//
// The same few distinct frames go round: the runner writes them again and again, the file holds
// them once and ffmpeg loops over it (-stream_loop), so both read exactly the same bytes. Runs of
// the two alternate, so both see the same machine; the figures are medians.
//
//   tvx_bench_pipe [--repetitions N] [--quick] [--table] [--folder DIR]

#include "bench/common/BenchOptions.h"
#include "bench/common/BenchStats.h"
#include "core/host/qmErrorHandler.h"
#include "core/runner/ListenFFmpegThread.h"
#include "core/util/Quote.h"
#include "platform/ChildProcess.h"
#include "platform/SplitCommandLine.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using tvx::bench::Format;

struct PipeCase {
    const char* label;
    int32_t width;
    int32_t height;
    const char* pixelFormat;
    int bytesPerPixel;
    int distinctFrames;
    int frames; // a multiple of distinctFrames
};

constexpr PipeCase kCases[] = {
    {"3840x2160 rgba64le", 3840, 2160, "rgba64le", 8, 4, 48},
    {"1920x1080 bgra", 1920, 1080, "bgra", 4, 8, 480},
};

qmErrorHandler QuietHandler() {
    qmErrorHandler handler("", "Tessavox Error");
    handler.SetQuiet(true);
    return handler;
}

std::string RawOptions(const PipeCase& c) {
    return Format(" -loglevel error -nostdin -f rawvideo -pix_fmt %s -s %dx%d -framerate 24 ",
                  c.pixelFormat, c.width, c.height);
}

// Runs one child to its end through the runner, writing `frames` from `source` when it has any.
// Returns the wall time, or a negative value when the child failed.
double RunChild(const wxString& commandLine, const std::vector<std::vector<uint8_t>>& source,
                int frames) {
    ListenFFmpegThread runner(QuietHandler());
    runner.enabled = true;
    runner.title = "Video Encoding";
    runner.commandLine = commandLine;
    const tvx::bench::Stopwatch clock;
    if (runner.StartListening()) {
        std::fprintf(stderr, "start failed: %s\n", runner.GetErrorHandler().LastError().c_str());
        return -1;
    }
    for (int i = 0; i < frames && !source.empty(); ++i) {
        const std::vector<uint8_t>& frame = source[size_t(i) % source.size()];
        uint32_t written = 0;
        if (!runner.WriteToEncoder(frame.data(), uint32_t(frame.size()), written))
            break;
    }
    const bool stopped = runner.StopListening();
    const double seconds = clock.Seconds();
    if (!stopped || runner.GetErrorHandler().HasError()) {
        std::fprintf(stderr, "child failed: %s\n", runner.GetErrorHandler().LastError().c_str());
        for (const wxString& line : runner.GetOutputLines())
            std::fputs(line.utf8_string().c_str(), stderr);
        return -1;
    }
    return seconds;
}

// The same child through a plain pipe: every frame in one WriteAll, no runner.
double RunPlainPipe(const wxString& commandLine, const std::vector<std::vector<uint8_t>>& source,
                    int frames) {
    tvx::ChildProcess child;
    tvx::ChildProcess::StartStep step;
    const tvx::bench::Stopwatch clock;
    if (!child.Start(tvx::SplitCommandLine(commandLine.utf8_string()), step))
        return -1;
    std::string errors;
    std::thread reader([&] {
        char buffer[4096];
        ptrdiff_t n;
        while ((n = child.ReadError(buffer, sizeof buffer)) > 0)
            errors.append(buffer, size_t(n));
    });
    bool ok = true;
    for (int i = 0; i < frames && ok; ++i) {
        const std::vector<uint8_t>& frame = source[size_t(i) % source.size()];
        size_t written = 0;
        ok = child.WriteAll(frame.data(), frame.size(), written, std::chrono::seconds(60));
    }
    child.CloseInput();
    child.Wait();
    const double seconds = clock.Seconds();
    reader.join();
    if (!ok || child.ExitCode() != 0) {
        std::fprintf(stderr, "plain pipe failed: %s\n", errors.c_str());
        return -1;
    }
    return seconds;
}

// Frames of a busy pattern with a moving band, so that no two are alike.
std::vector<std::vector<uint8_t>> MakeFrames(const PipeCase& c) {
    const size_t frameBytes = size_t(c.width) * size_t(c.height) * size_t(c.bytesPerPixel);
    std::vector<std::vector<uint8_t>> frames(size_t(c.distinctFrames));
    for (size_t f = 0; f < frames.size(); ++f) {
        frames[f].resize(frameBytes);
        for (size_t i = 0; i < frameBytes; ++i)
            frames[f][i] = uint8_t(i * 7 + f * 31 + (i >> 12));
    }
    return frames;
}

bool WriteFile(const std::filesystem::path& path, const std::vector<std::vector<uint8_t>>& frames) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const std::vector<uint8_t>& frame : frames)
        out.write(reinterpret_cast<const char*>(frame.data()), std::streamsize(frame.size()));
    return bool(out);
}

struct Options {
    int repetitions = 5;
    bool quick = false;
    bool table = false;
    std::filesystem::path folder;
};

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!tvx::bench::ParseCommonOptions(argc, argv, options)) {
        std::fprintf(
            stderr, "usage: tvx_bench_pipe [--repetitions N] [--quick] [--table] [--folder DIR]\n");
        return 2;
    }
    std::error_code ignored;
    const std::filesystem::path folder =
        options.folder.empty() ? std::filesystem::temp_directory_path() : options.folder;
    std::filesystem::create_directories(folder, ignored);
    const wxString encoder = Quote(wxString::FromUTF8(TVX_BIN_DIR "/ffvantor"));
    const wxString ffmpeg = Quote(wxString::FromUTF8(TVX_FFMPEG_PATH));

    bool allRan = true;
    for (PipeCase c : kCases) {
        if (options.quick)
            c.frames =
                std::max(c.distinctFrames, c.frames / 4 / c.distinctFrames * c.distinctFrames);
        const std::vector<std::vector<uint8_t>> frames = MakeFrames(c);
        const std::filesystem::path file =
            folder / Format("tvx-bench-pipe-%dx%d-%s.raw", c.width, c.height, c.pixelFormat);
        if (!WriteFile(file, frames)) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
        const wxString options_ = wxString::FromUTF8(RawOptions(c));
        const wxString throughRunner = encoder + options_ + "-i - -f null -";
        const wxString fromFile =
            ffmpeg + wxString::Format(" -stream_loop %d", c.frames / c.distinctFrames - 1) +
            options_ + "-i " + Quote(wxString::FromUTF8(file.string())) + " -f null -";

        // One run of each first, unmeasured: the file in the page cache, the programs loaded.
        RunChild(fromFile, {}, 0);
        RunChild(throughRunner, frames, c.distinctFrames);

        std::vector<double> runnerTimes, fileTimes, plainTimes;
        for (int r = 0; r < options.repetitions; ++r) {
            const double viaRunner = RunChild(throughRunner, frames, c.frames);
            const double viaFile = RunChild(fromFile, {}, 0);
            const double viaPlainPipe = RunPlainPipe(throughRunner, frames, c.frames);
            if (viaRunner < 0 || viaFile < 0 || viaPlainPipe < 0) {
                allRan = false;
                break;
            }
            std::printf("  run %d: runner %.3f s, file %.3f s, plain pipe %.3f s\n", r + 1,
                        viaRunner, viaFile, viaPlainPipe);
            runnerTimes.push_back(viaRunner);
            fileTimes.push_back(viaFile);
            plainTimes.push_back(viaPlainPipe);
        }
        std::filesystem::remove(file, ignored);
        if (runnerTimes.empty())
            continue;
        const double runner = tvx::bench::Median(runnerTimes);
        const double fromFileTime = tvx::bench::Median(fileTimes);
        const double gigabytes = double(frames[0].size()) * c.frames / 1e9;
        const double ratio = fromFileTime / runner;
        const double plain = tvx::bench::Median(plainTimes);
        std::printf("pipe %-20s %4d frames  runner %.3f s (%.2f GB/s)  file %.3f s (%.2f GB/s)  "
                    "runner/file throughput %.2f\n",
                    c.label, c.frames, runner, gigabytes / runner, fromFileTime,
                    gigabytes / fromFileTime, ratio);
        if (options.table) {
            tvx::bench::PrintRow("pipe", Format("%s, %d frames", c.label, c.frames),
                                 Format("%.2f GB/s", gigabytes / runner),
                                 Format("file %.2f GB/s", gigabytes / fromFileTime),
                                 Format("%.2fx file throughput", ratio), ">= 0.80x",
                                 ratio >= 0.8 ? "yes" : "NO");
            tvx::bench::PrintRow("pipe", Format("%s, %d frames", c.label, c.frames),
                                 Format("%.2f GB/s", gigabytes / runner),
                                 Format("plain pipe %.2f GB/s", gigabytes / plain),
                                 Format("%.2fx plain pipe", plain / runner), "-", "-");
        }
    }
    return allRan ? 0 : 1;
}
