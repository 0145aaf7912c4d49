#pragma once

// Hap frames: a tree of sections, each a header (size and type) and its data. A texture section's
// type says how its data is stored (as it is, as one Snappy block, or in chunks described by
// decode instructions) and what the texture holds; Hap Q Alpha puts two texture sections, the
// scaled-YCoCg colours first and the alpha second, into one "multiple images" section.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tvx::hap {

enum class SecondStage { None, Snappy };

struct HapQAlphaSettings {
    SecondStage compressor = SecondStage::Snappy;
    // Texture parts compressed one by one so that a decoder can use several threads; only with
    // Snappy (an uncompressed texture gains nothing from being cut up).
    int chunks = 1;
};

constexpr int kMaxChunks = 64;

// Texture formats (low nibble of a texture section's type).
constexpr std::uint8_t kFormatScaledYCoCgDxt5 = 0x0F;
constexpr std::uint8_t kFormatAlphaRgtc1 = 0x01;
// Section types that hold sections.
constexpr std::uint8_t kSectionMultipleImages = 0x0D;
constexpr std::uint8_t kSectionDecodeInstructions = 0x01;
constexpr std::uint8_t kSectionChunkCompressors = 0x02;
constexpr std::uint8_t kSectionChunkSizes = 0x03;
// Storage (high nibble of a texture section's type, and the chunk compressor codes).
constexpr std::uint8_t kStoredAsIs = 0x0A;
constexpr std::uint8_t kStoredSnappy = 0x0B;
constexpr std::uint8_t kStoredInChunks = 0x0C;

// The bytes a header for `size` bytes of data takes: 4, or 8 when the size needs more than
// 24 bits.
std::size_t SectionHeaderBytes(std::size_t size);
void AppendSectionHeader(std::vector<std::uint8_t>& out, std::size_t size, std::uint8_t type);

// Compresses texture data section by section, keeping its buffers from one frame to the next.
class TextureSectionWriter {
public:
    explicit TextureSectionWriter(HapQAlphaSettings settings) : settings_(settings) {}

    // Appends one top-level texture section for `texture`, made of blocks of blockBytes each.
    void Append(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> texture,
                std::size_t blockBytes, std::uint8_t format);

private:
    void AppendChunked(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> texture,
                       std::size_t blockBytes, std::uint8_t format);
    // Snappy output of `part` in Compressed(); false when it would not be smaller than the part.
    bool Compress(std::span<const std::uint8_t> part);
    std::span<const char> Compressed() const { return {compressed_.data(), compressedLength_}; }

    HapQAlphaSettings settings_;
    std::vector<char> compressed_; // never shrinks: no clearing of megabytes for every chunk
    std::size_t compressedLength_ = 0;
    std::vector<std::uint8_t> chunkData_;
};

} // namespace tvx::hap
