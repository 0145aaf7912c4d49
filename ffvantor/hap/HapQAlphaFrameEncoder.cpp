#include "ffvantor/hap/HapQAlphaFrameEncoder.h"

#include <algorithm>

namespace tvx::hap {
namespace {

// Room for the longest header of the frame's outer section, written once its size is known.
constexpr std::size_t kHeaderRoom = 8;

} // namespace

std::span<const std::uint8_t> HapQAlphaFrameEncoder::Encode(const RgbaImage& image) {
    const std::size_t blocks = BlockCount(image.width, image.height);
    colour_.resize(blocks * kColourBlockBytes);
    alpha_.resize(blocks * kAlphaBlockBytes);
    CompressHapQAlphaTextures(image, colour_.data(), alpha_.data());

    // Colours first: decoders that read the pair in a fixed order expect them there.
    frame_.assign(kHeaderRoom, 0);
    sections_.Append(frame_, colour_, kColourBlockBytes, kFormatScaledYCoCgDxt5);
    sections_.Append(frame_, alpha_, kAlphaBlockBytes, kFormatAlphaRgtc1);

    const std::size_t innerSize = frame_.size() - kHeaderRoom;
    std::vector<std::uint8_t> header;
    AppendSectionHeader(header, innerSize, kSectionMultipleImages);
    const std::size_t start = kHeaderRoom - header.size();
    std::copy(header.begin(), header.end(), frame_.begin() + std::ptrdiff_t(start));
    return std::span<const std::uint8_t>(frame_).subspan(start);
}

} // namespace tvx::hap
