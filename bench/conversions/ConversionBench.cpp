// Each frame conversion at 1920x1080 and 3840x2160, against memcpy of the same output size and,
// where libswscale has the same layout, against sws_scale converting the same host frame, all
// in the same iteration so that both see the same machine. The "speed_vs_memcpy" counter is
// memcpy's time divided by the conversion's: 1.0 runs as fast as copying the encoder's bytes
// once, 0.5 takes twice as long. "speed_vs_swscale" is swscale's time divided by ours: 1.0 or
// more is at least as fast. After Effects' 16-bit ARGB (0..32768) has no swscale layout, and
// swscale has no ProRes scale: the ProRes conversions are compared with its plain 8-to-16-bit
// expansion of the same layout.
//
// The conversions that fill the buffer are timed converting a whole frame (their sink takes the
// buffer without copying it). The ones that write from the host frame do no work of their own but
// hand rows to the pipe, so their sink copies what it gets, as the pipe would.
//
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true for medians; with
// --table it also prints one summary row per conversion for bench/run.

#include "bench/common/BenchStats.h"
#include "core/session/FrameConversion.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#ifdef TVX_HAVE_SWSCALE
#include "ffvantor/pipeline/AvOwned.h"
#endif

namespace {

using tvx::FrameEncodingFlags;
using tvx::bench::Format;
using tvx::bench::PrintRow;
using K = FramePixelKind;

// The swscale conversion that reads the host's layout and writes the encoder's.
enum class SwsLayout { None, ArgbToBgr32, ArgbToRgba64, BgraToRgba64, Bgra, Yuyv, Yuv420 };

struct BenchCase {
    FrameEncodingFlags flags;
    bool afterEffects;
    FramePixelKind kind;
    bool bottomUp;
    bool encoderMayFlip;
    int64_t padding; // bytes after each host row
    SwsLayout sws;
    bool expands8To16; // held to half of memcpy's speed
};

// The host bytes one row of the frame needs.
int64_t HostRowLength(const tvx::FrameConversionState& s) {
    switch (s.conversion) {
    case PxConvName::Argb16ToRgba64:
    case PxConvName::Argb16ToRgba64ProRes:
        return 8 * int64_t{s.width};
    case PxConvName::Argb8ToRgba64:
    case PxConvName::Argb8ToRgba64ProRes:
    case PxConvName::Bgra8ToRgba64ProRes:
    case PxConvName::Argb8AsBgr32:
        return 4 * int64_t{s.width};
    default:
        return s.outputRowBytes;
    }
}

#ifdef TVX_HAVE_SWSCALE
struct SwsFormats {
    AVPixelFormat from, to;
};

SwsFormats FormatsOf(SwsLayout layout) {
    switch (layout) {
    case SwsLayout::ArgbToBgr32:
        return {AV_PIX_FMT_ARGB, AV_PIX_FMT_BGR32};
    case SwsLayout::ArgbToRgba64:
        return {AV_PIX_FMT_ARGB, AV_PIX_FMT_RGBA64LE};
    case SwsLayout::BgraToRgba64:
        return {AV_PIX_FMT_BGRA, AV_PIX_FMT_RGBA64LE};
    case SwsLayout::Bgra:
        return {AV_PIX_FMT_BGRA, AV_PIX_FMT_BGRA};
    case SwsLayout::Yuyv:
        return {AV_PIX_FMT_YUYV422, AV_PIX_FMT_YUYV422};
    case SwsLayout::Yuv420:
        return {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV420P};
    case SwsLayout::None:
        break;
    }
    return {AV_PIX_FMT_NONE, AV_PIX_FMT_NONE};
}

// swscale converting the same host frame into a buffer of the encoder's layout, rows read
// from the last where ours are (a negative stride).
class SwsConversion {
public:
    SwsConversion(const tvx::FrameConversionState& s, SwsLayout layout) {
        const SwsFormats formats = FormatsOf(layout);
        if (formats.from == AV_PIX_FMT_NONE)
            return;
        context.reset(sws_getContext(s.width, s.height, formats.from, s.width, s.height, formats.to,
                                     SWS_POINT, nullptr, nullptr, nullptr));
        const bool bottomUp = s.bottomUp && !s.flip;
        const int64_t last = s.height - 1;
        source[0] = s.pixels + (bottomUp ? last * s.inputRowBytes : 0);
        sourceStride[0] = int(bottomUp ? -s.inputRowBytes : s.inputRowBytes);
        const int64_t width = s.width;
        int64_t outRow = layout == SwsLayout::ArgbToBgr32 || layout == SwsLayout::Bgra ? 4 * width
                         : layout == SwsLayout::Yuyv                                   ? 2 * width
                         : layout == SwsLayout::Yuv420                                 ? width
                                                                                       : 8 * width;
        const int64_t chromaWidth = (width + 1) / 2;
        const int64_t chromaHeight = (int64_t{s.height} + 1) / 2;
        size_t total = size_t(outRow * s.height);
        if (layout == SwsLayout::Yuv420) {
            source[1] = s.secondPlane;
            source[2] = s.thirdPlane;
            sourceStride[1] = int(s.secondPlaneRowBytes);
            sourceStride[2] = int(s.thirdPlaneRowBytes);
            total += size_t(2 * chromaWidth * chromaHeight);
        }
        output.assign(total, 0);
        target[0] = output.data();
        targetStride[0] = int(outRow);
        if (layout == SwsLayout::Yuv420) {
            target[1] = output.data() + outRow * s.height;
            target[2] = target[1] + chromaWidth * chromaHeight;
            targetStride[1] = targetStride[2] = int(chromaWidth);
        }
        height = s.height;
    }

    bool Ready() const { return context != nullptr; }
    void Run() { sws_scale(context.get(), source, sourceStride, 0, height, target, targetStride); }

private:
    tvx::ffvantor::AvPtr<SwsContext> context;
    const uint8_t* source[4] = {};
    int sourceStride[4] = {};
    uint8_t* target[4] = {};
    int targetStride[4] = {};
    std::vector<uint8_t> output;
    int height = 0;
};
#else
class SwsConversion {
public:
    SwsConversion(const tvx::FrameConversionState&, SwsLayout) {}
    bool Ready() const { return false; }
    void Run() {}
};
#endif

void RunConversion(benchmark::State& bench, BenchCase c) {
    const int32_t width = int32_t(bench.range(0));
    const int32_t height = int32_t(bench.range(1));

    // Describe once with a placeholder to learn the row sizes, then build the real frame.
    tvx::FrameConversionState probe;
    const int64_t bytesPerPixel = c.flags.frameIs16Bit ? 8 : 4;
    const int64_t guessRow = c.kind == K::Yuyv8           ? 2 * int64_t{width}
                             : c.kind == K::Yuv420Planar8 ? width
                                                          : bytesPerPixel * width;
    if (c.afterEffects)
        tvx::DescribeAfterEffectsWorld(probe, width, height, guessRow, nullptr, c.flags);
    else
        tvx::DescribeHostFrame(probe, {width, height, guessRow, 1, nullptr, false, false, c.kind},
                               c.flags);
    const int64_t rowBytes = HostRowLength(probe) + c.padding;
    std::vector<uint8_t> host(size_t(rowBytes * height));
    for (size_t i = 0; i < host.size(); ++i)
        host[i] = uint8_t(i * 131 + 7);
    const int64_t chromaRow = (int64_t{width} + 1) / 2 + c.padding;
    std::vector<uint8_t> u(size_t(chromaRow * ((height + 1) / 2)), 90);
    std::vector<uint8_t> v(u.size(), 160);

    tvx::FrameConversionState state;
    if (c.afterEffects) {
        tvx::DescribeAfterEffectsWorld(state, width, height, rowBytes, host.data(), c.flags);
    } else {
        tvx::DescribeHostFrame(
            state, {width, height, rowBytes, 1, host.data(), c.bottomUp, c.encoderMayFlip, c.kind},
            c.flags);
        state.secondPlane = u.data();
        state.secondPlaneRowBytes = chromaRow;
        state.thirdPlane = v.data();
        state.thirdPlaneRowBytes = chromaRow;
    }

    const bool usesBuffer = tvx::ConversionUsesBuffer(state.conversion);
    std::vector<uint8_t> buffer(size_t(state.bufferSize), 1);
    // The encoder's bytes per frame, counted from one conversion.
    size_t outputBytes = 0;
    tvx::ConvertAndWriteFrame(state, buffer, [&](const uint8_t*, size_t size) {
        outputBytes += size;
        return true;
    });
    std::vector<uint8_t> pipe(outputBytes, 2);
    std::vector<uint8_t> copySource(outputBytes, 3);
    SwsConversion sws(state, c.sws);

    size_t taken = 0;
    const tvx::FrameByteSink sink = [&](const uint8_t* data, size_t size) {
        if (!usesBuffer)
            std::memcpy(pipe.data() + taken, data, size);
        taken += size;
        return true;
    };

    using Clock = std::chrono::steady_clock;
    double conversionSeconds = 0, memcpySeconds = 0, swsSeconds = 0;
    for (auto _ : bench) {
        taken = 0;
        const auto t0 = Clock::now();
        const tvx::FrameWriteResult result = tvx::ConvertAndWriteFrame(state, buffer, sink);
        const auto t1 = Clock::now();
        std::memcpy(pipe.data(), copySource.data(), outputBytes);
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        if (sws.Ready()) {
            sws.Run();
            benchmark::ClobberMemory();
        }
        const auto t3 = Clock::now();
        if (!result.written) {
            bench.SkipWithError(result.refusal.c_str());
            break;
        }
        const double conversion = std::chrono::duration<double>(t1 - t0).count();
        conversionSeconds += conversion;
        memcpySeconds += std::chrono::duration<double>(t2 - t1).count();
        swsSeconds += std::chrono::duration<double>(t3 - t2).count();
        bench.SetIterationTime(conversion);
    }
    const double iterations = double(std::max<int64_t>(bench.iterations(), 1));
    bench.SetBytesProcessed(int64_t(bench.iterations()) * int64_t(outputBytes));
    bench.counters["speed_vs_memcpy"] =
        conversionSeconds > 0 ? memcpySeconds / conversionSeconds : 0;
    bench.counters["memcpy_ms"] = benchmark::Counter(memcpySeconds * 1e3 / iterations);
    if (sws.Ready()) {
        bench.counters["speed_vs_swscale"] =
            conversionSeconds > 0 ? swsSeconds / conversionSeconds : 0;
        bench.counters["swscale_ms"] = benchmark::Counter(swsSeconds * 1e3 / iterations);
    }
    if (c.expands8To16)
        bench.counters["expands_8_to_16"] = 1;
    if (usesBuffer || state.conversion == PxConvName::Argb8AsBgr32)
        bench.counters["converts"] = 1;
}

constexpr FrameEncodingFlags kAe16{true, true, false, false, false};
constexpr FrameEncodingFlags kAe16ProRes{true, true, false, true, false};
constexpr FrameEncodingFlags kAe8{};
constexpr FrameEncodingFlags kAe8To16{false, true, false, false, false};
constexpr FrameEncodingFlags kAe8To16ProRes{false, true, false, true, false};
constexpr FrameEncodingFlags kPremiere8{false, false, false, false, true};
constexpr FrameEncodingFlags kPremiereProResAlpha{false, true, false, true, true};

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({3840, 2160})->UseManualTime()->Unit(benchmark::kMillisecond);
}

#define TVX_CONVERSION_BENCH(name, ...)                                                            \
    BENCHMARK_CAPTURE(RunConversion, name, BenchCase{__VA_ARGS__})->Apply(Sizes)

using S = SwsLayout;
TVX_CONVERSION_BENCH(c00_Argb16ToRgba64, kAe16, true, K::AfterEffectsArgb, false, false, 0, S::None,
                     false);
TVX_CONVERSION_BENCH(c01_Argb16ToRgba64ProRes, kAe16ProRes, true, K::AfterEffectsArgb, false, false,
                     0, S::None, false);
TVX_CONVERSION_BENCH(c02_Argb8AsBgr32, kAe8, true, K::AfterEffectsArgb, false, false, 0,
                     S::ArgbToBgr32, false);
TVX_CONVERSION_BENCH(c03_Argb8ToRgba64, kAe8To16, true, K::AfterEffectsArgb, false, false, 0,
                     S::ArgbToRgba64, true);
TVX_CONVERSION_BENCH(c04_Argb8ToRgba64ProRes, kAe8To16ProRes, true, K::AfterEffectsArgb, false,
                     false, 0, S::ArgbToRgba64, true);
TVX_CONVERSION_BENCH(c07_Bgra8Packed, kPremiere8, false, K::Bgra8, true, true, 0, S::Bgra, false);
TVX_CONVERSION_BENCH(c07_Bgra8PaddedBottomUp, kPremiere8, false, K::Bgra8, true, true, 256, S::Bgra,
                     false);
TVX_CONVERSION_BENCH(c08_Yuyv8Packed, kPremiere8, false, K::Yuyv8, false, false, 0, S::Yuyv, false);
TVX_CONVERSION_BENCH(c09_Yuv420Planar, kPremiere8, false, K::Yuv420Planar8, false, false, 0,
                     S::Yuv420, false);
TVX_CONVERSION_BENCH(c10_HostBgraUpper, kPremiere8, false, K::HostBgraUpper, false, false, 0,
                     S::Bgra, false);
TVX_CONVERSION_BENCH(c11_Bgra8ToRgba64ProResBottomUp, kPremiereProResAlpha, false,
                     K::Rgba64EncoderInput, true, false, 0, S::BgraToRgba64, true);

// Keeps the median of each benchmark (or its only run) and prints the summary rows bench/run
// gathers into its table: measure, case, ours, reference, ratio, goal, whether it was met.
class TableReporter : public benchmark::ConsoleReporter {
public:
    // Without colours: its output is also read back by bench/run.
    TableReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            if (!run.error_occurred)
                kept[run.run_name.str()] = run;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintTable() const {
        for (const auto& [name, run] : kept) {
            const double ours = run.GetAdjustedRealTime();
            const std::string label = CaseLabel(name);
            const auto counter = [&](const char* key) {
                const auto it = run.counters.find(key);
                return it == run.counters.end() ? -1.0 : double(it->second.value);
            };
            const bool expands = counter("expands_8_to_16") > 0;
            const double vsMemcpy = counter("speed_vs_memcpy");
            const std::string ourTime = Format("%.2f ms", ours);
            PrintRow("conversion", label, ourTime, Format("memcpy %.2f ms", counter("memcpy_ms")),
                     Format("%.2fx memcpy speed", vsMemcpy), expands ? ">= 0.50x" : "-",
                     expands ? (vsMemcpy >= 0.5 ? "yes" : "NO") : "-");
            const double vsSws = counter("speed_vs_swscale");
            if (vsSws < 0)
                continue;
            // A pass-through and swscale's copy of the same layout both copy: shown, not held.
            const bool converts = run.counters.count("converts") > 0;
            PrintRow("conversion", label, ourTime, Format("swscale %.2f ms", counter("swscale_ms")),
                     Format("%.2fx swscale speed", vsSws), converts ? ">= 1.00x" : "-",
                     converts ? (vsSws >= 1.0 ? "yes" : "NO") : "-");
        }
    }

private:
    // "RunConversion/c03_Argb8ToRgba64/1920/1080/manual_time" -> "c03_Argb8ToRgba64 1920x1080"
    static std::string CaseLabel(const std::string& name) {
        std::vector<std::string> parts;
        size_t start = 0;
        for (size_t slash; (slash = name.find('/', start)) != std::string::npos; start = slash + 1)
            parts.push_back(name.substr(start, slash - start));
        parts.push_back(name.substr(start));
        if (parts.size() < 4)
            return name;
        return parts[1] + " " + parts[2] + "x" + parts[3];
    }

    std::map<std::string, Run> kept;
};

} // namespace

int main(int argc, char** argv) {
    bool table = false;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--table") == 0)
            table = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (table)
        reporter.PrintTable();
    return 0;
}
