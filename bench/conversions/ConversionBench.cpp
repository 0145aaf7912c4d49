// Each frame conversion at 1920x1080 and 3840x2160, against memcpy of the same output size in the
// same run. The "speed_vs_memcpy" counter is memcpy's time divided by the conversion's: 1.0 runs
// as fast as copying the encoder's bytes once, 0.5 takes twice as long.
//
// The conversions that fill the buffer are timed converting a whole frame (their sink takes the
// buffer without copying it). The ones that write from the host frame do no work of their own but
// hand rows to the pipe, so their sink copies what it gets, as the pipe would.
//
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true for medians.

#include "core/session/FrameConversion.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

using tvx::FrameEncodingFlags;
using K = FramePixelKind;

struct BenchCase {
    FrameEncodingFlags flags;
    bool afterEffects;
    FramePixelKind kind;
    bool bottomUp;
    bool encoderMayFlip;
    int64_t padding; // bytes after each host row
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

    size_t taken = 0;
    const tvx::FrameByteSink sink = [&](const uint8_t* data, size_t size) {
        if (!usesBuffer)
            std::memcpy(pipe.data() + taken, data, size);
        taken += size;
        return true;
    };

    using Clock = std::chrono::steady_clock;
    double conversionSeconds = 0, memcpySeconds = 0;
    for (auto _ : bench) {
        taken = 0;
        const auto t0 = Clock::now();
        const tvx::FrameWriteResult result = tvx::ConvertAndWriteFrame(state, buffer, sink);
        const auto t1 = Clock::now();
        std::memcpy(pipe.data(), copySource.data(), outputBytes);
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        if (!result.written) {
            bench.SkipWithError(result.refusal.c_str());
            break;
        }
        const double conversion = std::chrono::duration<double>(t1 - t0).count();
        conversionSeconds += conversion;
        memcpySeconds += std::chrono::duration<double>(t2 - t1).count();
        bench.SetIterationTime(conversion);
    }
    bench.SetBytesProcessed(int64_t(bench.iterations()) * int64_t(outputBytes));
    bench.counters["speed_vs_memcpy"] =
        conversionSeconds > 0 ? memcpySeconds / conversionSeconds : 0;
    bench.counters["memcpy_ms"] =
        benchmark::Counter(memcpySeconds * 1e3 / double(std::max<int64_t>(bench.iterations(), 1)));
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

TVX_CONVERSION_BENCH(c00_Argb16ToRgba64, kAe16, true, K::AfterEffectsArgb, false, false, 0);
TVX_CONVERSION_BENCH(c01_Argb16ToRgba64ProRes, kAe16ProRes, true, K::AfterEffectsArgb, false, false,
                     0);
TVX_CONVERSION_BENCH(c02_Argb8AsBgr32, kAe8, true, K::AfterEffectsArgb, false, false, 0);
TVX_CONVERSION_BENCH(c03_Argb8ToRgba64, kAe8To16, true, K::AfterEffectsArgb, false, false, 0);
TVX_CONVERSION_BENCH(c04_Argb8ToRgba64ProRes, kAe8To16ProRes, true, K::AfterEffectsArgb, false,
                     false, 0);
TVX_CONVERSION_BENCH(c07_Bgra8Packed, kPremiere8, false, K::Bgra8, true, true, 0);
TVX_CONVERSION_BENCH(c07_Bgra8PaddedBottomUp, kPremiere8, false, K::Bgra8, true, true, 256);
TVX_CONVERSION_BENCH(c08_Yuyv8Packed, kPremiere8, false, K::Yuyv8, false, false, 0);
TVX_CONVERSION_BENCH(c09_Yuv420Planar, kPremiere8, false, K::Yuv420Planar8, false, false, 0);
TVX_CONVERSION_BENCH(c10_HostBgraUpper, kPremiere8, false, K::HostBgraUpper, false, false, 0);
TVX_CONVERSION_BENCH(c11_Bgra8ToRgba64ProResBottomUp, kPremiereProResAlpha, false,
                     K::Rgba64EncoderInput, true, false, 0);

} // namespace

BENCHMARK_MAIN();
