/*
 * Draws the shared test pattern into an After Effects world and builds interleaved sine audio in a
 * requested sample format. WorldSource owns one pixel buffer that its world points into. The first
 * Draw fills every row, and later calls redraw only the geometry's band, relying on the other rows
 * staying as drawn. Put converts each pattern colour to the world's 8- or 16-bit components.
 */
#include "testhosts/aftereffects/WorldSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>

namespace tvx::aehost {

using testhost::PatternGeometry;
using testhost::Rect;
using testhost::Rgba8;

Rect TransparentPatch(int width, int height) {
    // Sizes below 1 are raised to 1, as in the geometry the constructor builds.
    return testhost::PatternGeometry(std::max(1, width), std::max(1, height)).clearPatch;
}

WorldSource::WorldSource(const WorldLayout& layout)
    : layout_(layout),
      geometry_(std::max(1, layout.width), std::max(1, layout.height), layout.detail) {
    const int bytesPerPixel = layout.deep ? 8 : 4;
    // Example: width 1920, deep, padding 64 gives 1920*8 + 64 = 15424 bytes a row; a negative
    // padding counts as 0.
    const int rowBytes = layout.width * bytesPerPixel + std::max(0, layout.rowPadding);
    pixels_.assign(std::size_t(rowBytes) * std::size_t(std::max(0, layout.height)), 0);
    world_.flags = layout.deep ? ae::kWorldFlagDeep : 0;
    world_.width = layout.width;
    world_.height = layout.height;
    world_.rowBytes = rowBytes;
    // The world points into pixels_, which is sized only here; padding bytes stay zero.
    world_.data = pixels_.data();
}

const ae::World& WorldSource::Draw(std::uint32_t frame) {
    if (!drawn_) {
        DrawRows(0, layout_.height, frame);
        drawn_ = true;
    } else {
        const Rect& band = geometry_.band;
        DrawRows(band.y, std::min(layout_.height, band.y + band.height), frame);
    }
    return world_;
}

void WorldSource::Put(std::uint8_t* pixel, Rgba8 c) const {
    if (layout_.premultiplied && c.a != 255) {
        auto blend = [&](std::uint8_t v, std::uint8_t m) {
            // Rounded blend toward the matte: red 200 at alpha 128 over a black matte gives
            // (200*128 + 127)/255 = 100.
            return std::uint8_t((v * c.a + m * (255 - c.a) + 127) / 255);
        };
        c = {blend(c.r, layout_.matte.r), blend(c.g, layout_.matte.g), blend(c.b, layout_.matte.b),
             c.a};
    }
    const std::uint8_t argb[4] = {c.a, c.r, c.g, c.b};
    if (!layout_.deep) {
        std::memcpy(pixel, argb, 4);
        return;
    }
    for (int i = 0; i < 4; ++i) {
        // 16-bit components run from 0 to 32768.
        const auto v = std::uint16_t((argb[i] * 32768 + 127) / 255);
        std::memcpy(pixel + 2 * i, &v, 2);
    }
}

void WorldSource::DrawRows(int y0, int y1, std::uint32_t frame) {
    const int bytesPerPixel = layout_.deep ? 8 : 4;
    const std::size_t rowLength = std::size_t(bytesPerPixel) * std::size_t(layout_.width);
    // Rows of one class hold the same pixels: each class is drawn once and copied to the rest, so
    // that the band costs a few rows' drawing rather than a quarter of the picture's.
    std::map<int, const std::uint8_t*> drawnRows;
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* row = pixels_.data() + std::size_t(y) * std::size_t(world_.rowBytes);
        // try_emplace keeps the first row drawn for each class; later rows of that class find it
        // and copy it.
        const auto [same, first] = drawnRows.try_emplace(geometry_.RowClass(y), row);
        if (!first) {
            // Only pixel bytes are copied, not the row padding.
            std::memcpy(row, same->second, rowLength);
            continue;
        }
        for (int x = 0; x < layout_.width; ++x) {
            Put(row + std::size_t(x) * bytesPerPixel,
                geometry_.PixelAt(x, y, frame, layout_.alpha));
        }
    }
}

std::vector<std::uint8_t> MakeSoundChunk(const SoundFormat& format, std::int64_t position,
                                         std::uint32_t count) {
    const int channels = std::max(0, format.channels);
    const int size = std::max(0, format.sampleSize);
    std::vector<std::uint8_t> bytes(std::size_t(count) * std::size_t(channels) * std::size_t(size));
    std::vector<float> plane(count);
    for (int c = 0; c < channels; ++c) {
        const double cyclesPerSample = testhost::SyntheticAudio::SineFrequency(c) / format.rate;
        for (std::uint32_t i = 0; i < count; ++i) {
            // Phase comes from the absolute sample index, so consecutive chunks join without a
            // jump.
            const double cycles = std::fmod(cyclesPerSample * double(position + i), 1.0);
            plane[i] = float(testhost::SyntheticAudio::kAmplitude *
                             std::sin(2.0 * std::numbers::pi * cycles));
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            // Interleaved: sample i of channel c sits at (i*channels + c)*size.
            std::uint8_t* out =
                bytes.data() +
                (std::size_t(i) * std::size_t(channels) + std::size_t(c)) * std::size_t(size);
            const double v = plane[i];
            // Float samples are written only for a 4-byte float format; any other size takes the
            // integer path.
            if (format.encoding == ae::kSoundFloat && size == 4) {
                const float f = float(v);
                std::memcpy(out, &f, 4);
                continue;
            }
            // Integers of the sample's width, offset by half the range when unsigned.
            const int bits = 8 * size;
            // Samples wider than 4 bytes stay zero.
            if (bits == 0 || bits > 32) {
                continue;
            }
            // Example at 16 bits: full is 32767, 0.5 rounds to 16384, and unsigned encoding adds
            // 32768 to give 49152.
            const double full = std::ldexp(1.0, bits - 1) - 1.0;
            std::int64_t s = std::llround(v * full);
            if (format.encoding == ae::kSoundUnsigned) {
                s += std::int64_t(1) << (bits - 1);
            }
            // Bytes go low first whatever the machine's order, negatives in two's complement.
            for (int b = 0; b < size; ++b) {
                out[b] = std::uint8_t((std::uint64_t(s) >> (8 * b)) & 0xFF);
            }
        }
    }
    return bytes;
}

} // namespace tvx::aehost
