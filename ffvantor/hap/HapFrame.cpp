/*
 * Encodes a Hap texture as a frame section: a header giving size and type, then the texture in one
 * of three forms. It is stored as it is, compressed whole with Snappy, or cut into chunks that are
 * each compressed or stored, with decode instructions describing them. TextureSectionWriter keeps
 * one compression buffer, compressed_, and its filled length, compressedLength_, between calls,
 * and every Compress overwrites both.
 */
#include "ffvantor/hap/HapFrame.h"

#include <algorithm>
#include <snappy.h>
#include <stdexcept>

namespace tvx::hap {
namespace {

constexpr std::size_t kLargestShortSize = 0xFFFFFF;

void AppendLittleEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The storage goes in the high four bits and the texture format in the low four.
std::uint8_t TextureType(std::uint8_t storage, std::uint8_t format) {
    return static_cast<std::uint8_t>(storage << 4 | format);
}

} // namespace

std::size_t SectionHeaderBytes(std::size_t size) {
    return size <= kLargestShortSize ? 4 : 8;
}

void AppendSectionHeader(std::vector<std::uint8_t>& out, std::size_t size, std::uint8_t type) {
    if (size > UINT32_MAX)
        throw std::length_error("a Hap section cannot hold more than 4 GB");
    // The short form is three size bytes, least significant first, then the type. A size of
    // 0x1000000 takes the long form: 00 00 00 type, followed by 00 00 00 01.
    if (size <= kLargestShortSize) {
        out.push_back(static_cast<std::uint8_t>(size));
        out.push_back(static_cast<std::uint8_t>(size >> 8));
        out.push_back(static_cast<std::uint8_t>(size >> 16));
        out.push_back(type);
        return;
    }
    out.insert(out.end(), {0, 0, 0, type});
    AppendLittleEndian32(out, static_cast<std::uint32_t>(size));
}

void TextureSectionWriter::Append(std::vector<std::uint8_t>& out,
                                  std::span<const std::uint8_t> texture, std::size_t blockBytes,
                                  std::uint8_t format) {
    // Chunking needs at least two whole blocks. With chunks set to 1, or a single block, the
    // texture goes whole through the paths below.
    if (settings_.compressor == SecondStage::Snappy && settings_.chunks > 1 &&
        texture.size() / blockBytes > 1) {
        AppendChunked(out, texture, blockBytes, format);
        return;
    }
    // Snappy that does not shrink the texture is left out: the section says the data is stored
    // as it is, which every decoder reads.
    if (settings_.compressor == SecondStage::Snappy && Compress(texture)) {
        AppendSectionHeader(out, compressedLength_, TextureType(kStoredSnappy, format));
        out.insert(out.end(), Compressed().begin(), Compressed().end());
        return;
    }
    AppendSectionHeader(out, texture.size(), TextureType(kStoredAsIs, format));
    out.insert(out.end(), texture.begin(), texture.end());
}

void TextureSectionWriter::AppendChunked(std::vector<std::uint8_t>& out,
                                         std::span<const std::uint8_t> texture,
                                         std::size_t blockBytes, std::uint8_t format) {
    // Chunks end on block boundaries; a texture of fewer blocks than chunks gets one a block.
    const std::size_t blocks = texture.size() / blockBytes;
    const std::size_t chunks = std::min<std::size_t>(blocks, std::size_t(settings_.chunks));
    std::vector<std::uint8_t> compressors;
    std::vector<std::uint32_t> sizes;
    chunkData_.clear();
    for (std::size_t i = 0; i < chunks; ++i) {
        // Boundaries fall at blocks * i / chunks, so 10 blocks in 3 chunks split into 3, 3 and 4
        // blocks.
        const std::size_t first = blocks * i / chunks * blockBytes;
        const std::size_t end = blocks * (i + 1) / chunks * blockBytes;
        const std::span<const std::uint8_t> part = texture.subspan(first, end - first);
        // Each part's result is copied into chunkData_ before the next Compress writes over the
        // shared buffer and length.
        if (Compress(part)) {
            compressors.push_back(kStoredSnappy);
            sizes.push_back(static_cast<std::uint32_t>(compressedLength_));
            chunkData_.insert(chunkData_.end(), Compressed().begin(), Compressed().end());
        } else {
            compressors.push_back(kStoredAsIs);
            sizes.push_back(static_cast<std::uint32_t>(part.size()));
            chunkData_.insert(chunkData_.end(), part.begin(), part.end());
        }
    }
    // Each size counts a section together with its own header. For 3 chunks, the compressor table
    // is 4 + 3 bytes, the size table 4 + 12, and the instructions 23 in all.
    const std::size_t compressorTable = SectionHeaderBytes(chunks) + chunks;
    const std::size_t sizeTable = SectionHeaderBytes(4 * chunks) + 4 * chunks;
    const std::size_t instructions = compressorTable + sizeTable;
    const std::size_t sectionSize =
        SectionHeaderBytes(instructions) + instructions + chunkData_.size();
    // The outer size covers the instructions section and all chunk data. The instructions, holding
    // the compressor table and then the size table, come ahead of the chunk data they describe.
    AppendSectionHeader(out, sectionSize, TextureType(kStoredInChunks, format));
    AppendSectionHeader(out, instructions, kSectionDecodeInstructions);
    AppendSectionHeader(out, chunks, kSectionChunkCompressors);
    out.insert(out.end(), compressors.begin(), compressors.end());
    AppendSectionHeader(out, 4 * chunks, kSectionChunkSizes);
    for (const std::uint32_t size : sizes)
        AppendLittleEndian32(out, size);
    out.insert(out.end(), chunkData_.begin(), chunkData_.end());
}

bool TextureSectionWriter::Compress(std::span<const std::uint8_t> part) {
    const std::size_t largest = snappy::MaxCompressedLength(part.size());
    // The buffer only grows, to Snappy's bound for this part, so later parts of the same size or
    // smaller need no new allocation.
    if (compressed_.size() < largest)
        compressed_.resize(largest);
    snappy::RawCompress(reinterpret_cast<const char*>(part.data()), part.size(), compressed_.data(),
                        &compressedLength_);
    // Only output strictly shorter than the input counts as compressed. An equal length is stored
    // as it is.
    return compressedLength_ < part.size();
}

} // namespace tvx::hap
