/*
 * Walks the file's top-level boxes through `read`. It reads only each header, plus the brands of
 * the first 'ftyp', and records each box's type, offset and size, moving on by the declared size.
 * A layout is accepted only with exactly one 'moov', no larger than kLargestMovieBox, among at
 * most kMostTopLevelBoxes boxes. MovieBeforeMedia then tells whether any 'mdat' lies after that
 * movie.
 */
#include "ffvantor/boxes/FileLayout.h"

#include <algorithm>
#include <array>

namespace tvx::boxes {
namespace {

constexpr FourCC kMovieType = Fourcc("moov");
constexpr FourCC kFileTypeType = Fourcc("ftyp");
constexpr FourCC kMediaDataType = Fourcc("mdat");
constexpr FourCC kQuickTimeBrand = Fourcc("qt  ");
// A file type box lists a handful of brands; more than this is not a file type box.
constexpr std::uint64_t kLargestFileTypeBox = 4096;
// A movie has a handful of top-level boxes; a file of millions of tiny ones is not a movie, and
// listing them would only cost memory.
constexpr std::size_t kMostTopLevelBoxes = 65536;

bool ReadBrands(const TopBox& box, const ReadAt& read, bool& quickTime, std::string& error) {
    // The caller has required an 8-byte header, so the payload starts 8 bytes in; a 28-byte 'ftyp'
    // holds 20 bytes: major brand, minor version and three compatible brands.
    const std::uint64_t payload = box.size - 8;
    // The payload must hold at least the major brand and minor version, be whole 4-byte brands,
    // and stay small enough that the buffer below is bounded.
    if (payload < 8 || payload > kLargestFileTypeBox || payload % 4 != 0) {
        error = "the file type box ('ftyp') is malformed";
        return false;
    }
    Bytes brands(payload);
    if (!read(box.offset + 8, brands, error))
        return false;
    // Major brand, minor version, then the compatible brands.
    quickTime = ReadU32(brands.data()) == kQuickTimeBrand;
    // Starting at 8 skips the minor version, which is a number and not a brand.
    for (std::size_t at = 8; at < brands.size(); at += 4)
        quickTime = quickTime || ReadU32(brands.data() + at) == kQuickTimeBrand;
    return true;
}

} // namespace

bool FileLayout::MovieBeforeMedia() const {
    // Only boxes after the movie count, so true means the movie precedes at least one media data
    // box.
    return std::any_of(boxes.begin() + static_cast<std::ptrdiff_t>(movieIndex) + 1, boxes.end(),
                       [](const TopBox& box) { return box.type == kMediaDataType; });
}

bool ReadFileLayout(std::uint64_t fileSize, const ReadAt& read, FileLayout& layout,
                    std::string& error) {
    layout = FileLayout{};
    std::size_t movies = 0;
    bool sawFileType = false;
    // Every accepted size is at least its header, so the offset always advances; a size-0 box
    // takes the rest of the file and ends the loop.
    for (std::uint64_t offset = 0; offset < fileSize;) {
        if (layout.boxes.size() == kMostTopLevelBoxes) {
            error = "the file has more than " + std::to_string(kMostTopLevelBoxes) +
                    " top-level boxes: it is not a movie this encoder wrote";
            return false;
        }
        std::array<std::uint8_t, kLongestHeader> header{};
        const std::uint64_t room = fileSize - offset;
        // Near the end of the file, fewer than kLongestHeader bytes are read.
        const std::span<std::uint8_t> bytes(header.data(),
                                            std::min<std::uint64_t>(room, header.size()));
        if (!read(offset, bytes, error))
            return false;
        BoxHeader parsed;
        if (!ReadBoxHeader(bytes, room, true, parsed, error)) {
            error = "at byte " + std::to_string(offset) + " of the file: " + error;
            return false;
        }
        TopBox box{parsed.type, offset, parsed.size, parsed.toEnd};
        if (box.type == kMovieType) {
            layout.movieIndex = layout.boxes.size();
            ++movies;
        }
        // Only the first 'ftyp' is read for brands, and ReadBrands assumes an 8-byte header, so a
        // 64-bit-sized one is refused.
        if (box.type == kFileTypeType && !sawFileType) {
            sawFileType = true;
            if (parsed.headerSize != 8 || !ReadBrands(box, read, layout.quickTimeBrand, error))
                return false;
        }
        layout.boxes.push_back(box);
        offset += box.size;
    }
    // Counting every 'moov' is what lets movieIndex, which keeps the last one seen, name the only
    // one.
    if (movies != 1) {
        error = movies == 0 ? "the file has no movie box ('moov'): it is not a finished QuickTime "
                              "or MPEG-4 movie"
                            : "the file has more than one movie box ('moov')";
        return false;
    }
    if (layout.Movie().size > kLargestMovieBox) {
        error = "the movie box ('moov') is " + std::to_string(layout.Movie().size) +
                " bytes, more than this encoder rewrites";
        return false;
    }
    return true;
}

} // namespace tvx::boxes
