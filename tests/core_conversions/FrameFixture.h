#pragma once

// Small host frames for the conversion tests: every byte of every pixel distinct, every padding
// byte 0xEE so that a read past a row shows in the output.

#include "core/session/FrameConversion.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace tvx::test::conversions {

constexpr uint8_t kPadding = 0xEE;

struct Plane {
    std::vector<uint8_t> bytes;
    int64_t rowBytes = 0;
    const uint8_t* Row(int64_t r) const { return bytes.data() + r * rowBytes; }
};

// A plane of `rows` rows of `rowLength` meaningful bytes followed by `padding` bytes.
inline Plane MakePlane(int64_t rowLength, int64_t rows, int64_t padding, uint8_t seed) {
    Plane plane;
    plane.rowBytes = rowLength + padding;
    plane.bytes.assign(size_t(plane.rowBytes * rows), kPadding);
    for (int64_t r = 0; r < rows; ++r) {
        for (int64_t i = 0; i < rowLength; ++i)
            plane.bytes[size_t(r * plane.rowBytes + i)] = uint8_t(seed + r * 37 + i * 5 + 1);
    }
    return plane;
}

// A 16-bit plane of `rows` rows of `rowWords` words; word values cover the whole 0..65535 range
// (so values at and above 32768 appear) and padding is 0xEEEE.
inline Plane MakeDeepPlane(int64_t rowWords, int64_t rows, int64_t paddingBytes) {
    Plane plane;
    plane.rowBytes = rowWords * 2 + paddingBytes;
    plane.bytes.assign(size_t(plane.rowBytes * rows), kPadding);
    for (int64_t r = 0; r < rows; ++r) {
        for (int64_t i = 0; i < rowWords; ++i) {
            const uint16_t v = uint16_t(r * 12007 + i * 4099 + 3);
            std::memcpy(&plane.bytes[size_t(r * plane.rowBytes + i * 2)], &v, 2);
        }
    }
    return plane;
}

inline uint16_t Word(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

inline void PutWord(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t(v >> 8));
}

// Every write the sink saw, in order.
struct RecordingSink {
    std::vector<std::vector<uint8_t>> writes;
    FrameByteSink Sink() {
        return [this](const uint8_t* data, size_t size) {
            writes.emplace_back(data, data + size);
            return true;
        };
    }
    std::vector<uint8_t> Stream() const {
        std::vector<uint8_t> all;
        for (const auto& w : writes)
            all.insert(all.end(), w.begin(), w.end());
        return all;
    }
    std::vector<size_t> Sizes() const {
        std::vector<size_t> sizes;
        for (const auto& w : writes)
            sizes.push_back(w.size());
        return sizes;
    }
};

} // namespace tvx::test::conversions
