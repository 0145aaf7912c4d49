#include "core/session/FinishedOutput.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <fstream>

namespace tvx {
namespace {

constexpr char kGifTrailer = 0x3B;
// A movie's top level holds a handful of boxes; a walk that finds far more is not reading one.
constexpr int kMostTopLevelBoxes = 100000;

uint64_t ReadBigEndian(const unsigned char* bytes, int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// A movie is complete when its top-level boxes follow one another to the end of the file exactly
// and one of them is the movie box: the muxer writes that box, or the sizes it patches, last.
std::string UnfinishedMovieReason(std::ifstream& file, uint64_t fileSize) {
    bool movieBox = false;
    uint64_t offset = 0;
    for (int boxes = 0; offset < fileSize; ++boxes) {
        if (boxes == kMostTopLevelBoxes)
            return "its boxes cannot be read";
        std::array<unsigned char, 16> header{};
        const uint64_t headerRoom = std::min<uint64_t>(header.size(), fileSize - offset);
        if (headerRoom < 8)
            return "it ends inside a box";
        file.seekg(static_cast<std::streamoff>(offset));
        if (!file.read(reinterpret_cast<char*>(header.data()),
                       static_cast<std::streamsize>(headerRoom)))
            return "it could not be read";
        uint64_t size = ReadBigEndian(header.data(), 4);
        uint64_t headerSize = 8;
        if (size == 1) {
            if (headerRoom < 16)
                return "it ends inside a box";
            size = ReadBigEndian(header.data() + 8, 8);
            headerSize = 16;
        } else if (size == 0) {
            // The last box, to the end of the file: a muxer that finished gives its real size.
            size = fileSize - offset;
        }
        if (size < headerSize || size > fileSize - offset)
            return "it ends inside a box";
        movieBox =
            movieBox || std::string(reinterpret_cast<const char*>(header.data() + 4), 4) == "moov";
        offset += size;
    }
    return movieBox ? std::string() : "it has no movie box";
}

std::string UnfinishedGifReason(std::ifstream& file, uint64_t fileSize) {
    std::array<char, 4> opening{};
    if (fileSize < 7 || !file.read(opening.data(), opening.size()) ||
        std::string(opening.data(), opening.size()) != "GIF8")
        return "it is not an animated GIF";
    char last = 0;
    file.seekg(static_cast<std::streamoff>(fileSize - 1));
    if (!file.get(last))
        return "it could not be read";
    return last == kGifTrailer ? std::string() : "it has no trailer";
}

} // namespace

std::string UnfinishedOutputReason(const std::string& path, const std::string& extension) {
    std::string kind = extension;
    for (char& c : kind)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool movie = kind == "mov" || kind == "mp4";
    if (!movie && kind != "gif")
        return {};
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return "it could not be read";
    const std::streamoff end = file.tellg();
    if (end <= 0)
        return "it is empty";
    file.seekg(0);
    const auto fileSize = static_cast<uint64_t>(end);
    return movie ? UnfinishedMovieReason(file, fileSize) : UnfinishedGifReason(file, fileSize);
}

} // namespace tvx
