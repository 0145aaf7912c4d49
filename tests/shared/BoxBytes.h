#pragma once

// Bytes of a QuickTime or MPEG-4 file as a test builds them by hand: big-endian numbers and boxes
// (a 32-bit size that counts its own header, then the four-letter type, then the payload).

#include <cstdint>
#include <string>

namespace tvx::test {

inline std::string Be16(std::uint16_t value) {
    return std::string{char(value >> 8), char(value)};
}

inline std::string Be32(std::uint32_t value) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char(value >> (24 - 8 * i));
    return out;
}

inline std::string Be64(std::uint64_t value) {
    return Be32(std::uint32_t(value >> 32)) + Be32(std::uint32_t(value));
}

inline std::string Box(const std::string& type, const std::string& payload) {
    return Be32(std::uint32_t(8 + payload.size())) + type + payload;
}

// A box with a version and flags (all 0) before its payload.
inline std::string FullBox(const std::string& type, const std::string& payload) {
    return Box(type, Be32(0) + payload);
}

} // namespace tvx::test
