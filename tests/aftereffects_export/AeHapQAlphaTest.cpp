// Hap Q from After Effects with 16-bit frames and straight alpha: Hap Q Alpha (tag HapM) with the
// comp's alpha, through the output module, the mux of the sound and the real encoder.

#include "AeExport.h"
#include "testhosts/aftereffects/WorldSource.h"
#include "tests/shared/BoxList.h"
#include "tests/shared/FfprobeReadings.h"
#include "tests/shared/StockComparison.h"

namespace tvx::test::output_module {
namespace {

TEST(AeHapQAlpha, DeepStraightAlphaIsHapQAlphaWithTheCompsAlpha) {
    unsetenv("TVX_FFMPEG");
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
    constexpr int kWidth = 320, kHeight = 180, kFrames = 8;
    const std::string file = scratch / "hapqa.mov";
    const HostRun run =
        RunAeHost({"render", "--out", file, "--codec", "10", "--bpc", "16", "--alpha", "straight",
                   "--width", std::to_string(kWidth), "--height", std::to_string(kHeight), "--fps",
                   "25", "--frames", std::to_string(kFrames), "--audio", "2"},
                  scratch);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(scratch.Names(), std::set<std::string>{"hapqa.mov"});

    const auto streams = Probe(file, scratch);
    const auto video = StreamsOfType(streams, "video");
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0].at("codec_name"), "hap");
    EXPECT_EQ(video[0].at("codec_tag_string"), "HapM");
    EXPECT_EQ(video[0].at("nb_frames"), std::to_string(kFrames));
    EXPECT_EQ(video[0].at("tag:encoder").rfind("Hap Q Alpha", 0), 0u) << video[0].at("tag:encoder");
    EXPECT_EQ(StreamsOfType(streams, "audio").size(), 1u);
    // The alpha tag, written after the temporary's writer stage and again after the mux.
    EXPECT_EQ(test::ProbeWith(file, {"-show_entries", "format_tags=adobe_alpha", "-of", "csv=p=0"})
                  .report,
              "straight:0x000000\n");
    EXPECT_EQ(test::ListBoxes(file).OfType("keys").size(), 1u);

    const test::DecodedFrame first = DecodeFrame(file, 0, kWidth, kHeight, scratch);
    ASSERT_TRUE(first.Ok());
    const test::PictureReading r = ReadPicture(first);
    EXPECT_EQ(std::string(r.quadrant, 4), "rgby");
    EXPECT_EQ(r.alpha[0], 255);
    EXPECT_NEAR(r.alpha[1], 192, 3);
    EXPECT_NEAR(r.alpha[2], 128, 3);
    EXPECT_NEAR(r.alpha[3], 64, 3);
    // The transparent patch: every texture block wholly inside it decodes to alpha 0.
    const testhost::Rect patch = aehost::TransparentPatch(kWidth, kHeight);
    int clearPixels = 0;
    for (int y = (patch.y + 3) & ~3; y + 4 <= patch.y + patch.height; y += 4) {
        for (int x = (patch.x + 3) & ~3; x + 4 <= patch.x + patch.width; x += 4) {
            for (int i = 0; i < 16; ++i, ++clearPixels)
                ASSERT_EQ(first.At(x + i % 4, y + i / 4)[3], 0) << x << "," << y;
        }
    }
    EXPECT_GT(clearPixels, 0);
    EXPECT_EQ(ReadPicture(DecodeFrame(file, kFrames - 1, kWidth, kHeight, scratch)).frameNumber,
              std::uint32_t(kFrames - 1));
}

// Uncompressed frames of 3 MB each: every frame, the last too, lasts one frame of the comp, and
// the video is as long as the sound.
TEST(AeHapQAlpha, LargeFramesKeepTheirDuration) {
    unsetenv("TVX_FFMPEG");
    ScratchFolder scratch{"tvx-export", ScratchFolder::kWithSettings};
    const std::string file = scratch / "large.mov";
    const HostRun run =
        RunAeHost({"render",  "--out",    file,      "--codec", "10",       "--bpc", "16",
                   "--alpha", "straight", "--width", "1920",    "--height", "1080",  "--fps",
                   "25",      "--frames", "3",       "--audio", "2",        "--set", "hapSnappy=0"},
                  scratch);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    auto fields = test::ProbeEverything(file, scratch);
    EXPECT_EQ(fields["streams.stream.0.codec_tag_string"], "\"HapM\"");
    EXPECT_EQ(fields["streams.stream.0.duration"], "\"0.120000\"");
    EXPECT_EQ(fields["streams.stream.1.codec_type"], "\"audio\"");
    EXPECT_EQ(fields["streams.stream.1.duration"], "\"0.120000\"");
    // 25 frames a second in ticks of 1/12800 s.
    EXPECT_EQ(test::PacketTimes(file, scratch, "v"), "packet,0,0,0,512,3110412,K_\n"
                                                     "packet,0,512,512,512,3110412,K_\n"
                                                     "packet,0,1024,1024,512,3110412,K_\n");
}

} // namespace
} // namespace tvx::test::output_module
