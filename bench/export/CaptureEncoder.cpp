// tvx_bench_capture: stands in for ffmpeg during the export benchmark's capture run (ffvantor
// runs it when TVX_FFMPEG names it). Each encoder child of the export keeps, in the folder named
// by TVX_BENCH_CAPTURE:
//   child-N.args   its arguments, NUL-separated, every input rewritten to a kept copy
//   child-N.in<K>  a copy of input K: the bytes that came through the pipe for "-i -", or the
//                  file it named (the audio temporary file, deleted by the export later)
//   child-N.env    the FFREPORT value it was started with, if any
// Then it runs the real ffmpeg (TVX_BENCH_REAL_FFMPEG) with the rewritten arguments, so the
// export goes on and ends as it would. Nothing here is timed.

#include "platform/ChildProcess.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The first free child number, claimed by creating its argument file exclusively.
FILE* ClaimArgsFile(const fs::path& folder, std::string& stem) {
    for (int n = 0; n < 1000; ++n) {
        stem = (folder / ("child-" + std::to_string(n))).string();
        if (FILE* file = std::fopen((stem + ".args").c_str(), "wbx"))
            return file;
    }
    return nullptr;
}

bool CopyStream(FILE* from, FILE* to) {
    std::vector<char> block(1 << 20);
    size_t n;
    while ((n = std::fread(block.data(), 1, block.size(), from)) > 0) {
        if (std::fwrite(block.data(), 1, n, to) != n)
            return false;
    }
    return !std::ferror(from);
}

int Fail(const std::string& text) {
    std::fprintf(stderr, "tvx_bench_capture: %s\n", text.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const char* folder = std::getenv("TVX_BENCH_CAPTURE");
    const char* ffmpeg = std::getenv("TVX_BENCH_REAL_FFMPEG");
    if (!folder || !ffmpeg)
        return Fail("TVX_BENCH_CAPTURE and TVX_BENCH_REAL_FFMPEG must be set");
    std::string stem;
    FILE* argsFile = ClaimArgsFile(folder, stem);
    if (!argsFile)
        return Fail("cannot create an argument file in " + std::string(folder));

    std::vector<std::string> args{ffmpeg};
    int input = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i > 1 && std::string(argv[i - 1]) == "-i") {
            const std::string copy = stem + ".in" + std::to_string(input++);
            if (arg == "-" || arg == "pipe:" || arg == "pipe:0") {
                FILE* out = std::fopen(copy.c_str(), "wb");
                if (!out || !CopyStream(stdin, out) || std::fclose(out) != 0)
                    return Fail("cannot keep the standard input in " + copy);
            } else {
                std::error_code error;
                fs::copy_file(arg, copy, fs::copy_options::overwrite_existing, error);
                if (error)
                    return Fail("cannot keep input " + arg + ": " + error.message());
            }
            arg = copy;
        }
        std::fwrite(arg.c_str(), 1, arg.size() + 1, argsFile);
        args.push_back(arg);
    }
    std::fclose(argsFile);
    if (const char* report = std::getenv("FFREPORT")) {
        if (FILE* env = std::fopen((stem + ".env").c_str(), "wb")) {
            std::fputs(report, env);
            std::fclose(env);
        }
    }

    tvx::ChildProcess child;
    tvx::ChildProcess::StartStep step;
    if (!child.Start(args, step))
        return Fail("cannot start " + std::string(ffmpeg));
    child.CloseInput();
    char buffer[4096];
    ptrdiff_t n;
    while ((n = child.ReadError(buffer, sizeof buffer)) > 0)
        std::fwrite(buffer, 1, size_t(n), stderr);
    child.Wait();
    return child.ExitCode().value_or(1);
}
