#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tvx {

// The codec choice's entries: the kinds the container allows, in display order, and the reverse
// lookup. A kind that is not listed has position 0, which is also the first entry's position.
struct CodecList {
    uint64_t count = 0;
    std::array<int64_t, 16> codecAtPosition{};
    std::array<uint64_t, 16> positionOfCodec{};
};

// Every kind for MOV and an unchosen container; only the x264/x265 kinds for MP4 (3).
CodecList BuildCodecList(int32_t container);

// The choice's text for a kind (UTF-8): a prefix showing "A" for a codec that carries alpha and
// "I" for one that can be interlaced, then the kind's name. Empty for a kind outside 1..15.
std::string CodecChoiceEntry(int64_t kind);

} // namespace tvx
