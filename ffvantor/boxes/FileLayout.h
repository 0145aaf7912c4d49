#pragma once

// The top-level boxes of a QuickTime or MPEG-4 file, read from their headers alone, so that a
// file of any size is laid out without reading its media.

#include "ffvantor/boxes/Box.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace tvx::boxes {

struct TopBox {
    FourCC type = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    bool toEnd = false; // its header says it fills the rest of the file (size 0)
};

struct FileLayout {
    std::vector<TopBox> boxes;
    std::size_t movieIndex = 0; // the one 'moov'
    // The file type box names QuickTime as its brand or among its compatible brands, or there is
    // none: sound descriptions then follow QuickTime's layouts.
    bool quickTimeBrand = true;

    const TopBox& Movie() const { return boxes[movieIndex]; }
    // Media data comes after the movie box (fast start): growing the movie box moves it.
    bool MovieBeforeMedia() const;
};

// Fills `into` with the file's bytes from `offset` on; false with the reason when it cannot.
using ReadAt =
    std::function<bool(std::uint64_t offset, std::span<std::uint8_t> into, std::string& error)>;

// The layout of a file of fileSize bytes; fails when a box does not fit the file, when there is
// not exactly one movie box, or when the movie box is too large to hold in memory.
bool ReadFileLayout(std::uint64_t fileSize, const ReadAt& read, FileLayout& layout,
                    std::string& error);

// The largest movie box this encoder rewrites. Ten hours of 60 fps video need a few tens of MB.
constexpr std::uint64_t kLargestMovieBox = std::uint64_t(1) << 30;

} // namespace tvx::boxes
