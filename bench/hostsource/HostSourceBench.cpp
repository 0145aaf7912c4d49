// What the test hosts spend on a frame and on a block of sound, beside the encoder: a frame after
// the first redraws only its band, so the host never sets the pace of an export.

#include "hostapi/premiere/PixelFormats.h"
#include "testhosts/aftereffects/WorldSource.h"
#include "testhosts/premiere/SyntheticSource.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

using namespace tvx::pprohost;

void NextFrame(benchmark::State& state, ppro::uint32 format) {
    SyntheticFrame frame(format, 1920, 1080, false, 0);
    frame.Draw(0);
    std::uint32_t n = 1;
    for (auto _ : state) {
        frame.Draw(n++);
        benchmark::DoNotOptimize(frame.Pixels());
    }
    state.SetItemsProcessed(state.iterations());
}

// The After Effects host's world after the first: its band, 8 or 16 bits per component.
void NextWorld(benchmark::State& state, bool deep) {
    tvx::aehost::WorldLayout layout;
    layout.width = 1920;
    layout.height = 1080;
    layout.deep = deep;
    tvx::aehost::WorldSource source(layout);
    source.Draw(0);
    std::uint32_t n = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(source.Draw(n++).data);
    }
    state.SetItemsProcessed(state.iterations());
}

void FirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        SyntheticFrame frame(ppro::kPixelFormatYUY2_709, 1920, 1080, false, 0);
        frame.Draw(0);
        benchmark::DoNotOptimize(frame.Pixels());
    }
}

void SoundBlock(benchmark::State& state) {
    std::vector<std::vector<float>> channels(6, std::vector<float>(2000));
    std::vector<float*> buffers;
    for (auto& c : channels) {
        buffers.push_back(c.data());
    }
    std::int64_t position = 0;
    for (auto _ : state) {
        SyntheticAudio::Fill(buffers.data(), 6, 2000, position, 48000.0);
        position += 2000;
        benchmark::DoNotOptimize(buffers[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}

BENCHMARK_CAPTURE(NextFrame, yuy3_1080p, ppro::kPixelFormatYUY2_709);
BENCHMARK_CAPTURE(NextFrame, bgra_1080p, ppro::kPixelFormatBGRA);
BENCHMARK_CAPTURE(NextFrame, yv17_1080p, ppro::kPixelFormatYUV420Planar);
BENCHMARK_CAPTURE(NextWorld, argb8_1080p, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(NextWorld, argb16_1080p, true)->Unit(benchmark::kMicrosecond);
BENCHMARK(FirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(SoundBlock);

} // namespace

BENCHMARK_MAIN();
