#pragma once
// A host record handed to the plug-in to write into, with guard bytes on both sides: writing past
// it is seen when the call returns.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tvx::aehost {

template <class T> class GuardedRecord {
public:
    static constexpr std::size_t kGuardBytes = 64;
    static constexpr std::uint8_t kGuardByte = 0x5A;

    explicit GuardedRecord(const T& initial = T{}) : storage_(sizeof(T) + 2 * kGuardBytes) {
        std::fill(storage_.begin(), storage_.end(), kGuardByte);
        std::memcpy(Get(), &initial, sizeof(T));
    }
    T* Get() { return reinterpret_cast<T*>(storage_.data() + kGuardBytes); }
    const T& Value() const { return *reinterpret_cast<const T*>(storage_.data() + kGuardBytes); }
    bool Intact() const {
        auto guard = [](auto first, auto last) {
            return std::all_of(first, last, [](std::uint8_t b) { return b == kGuardByte; });
        };
        return guard(storage_.begin(), storage_.begin() + kGuardBytes) &&
               guard(storage_.end() - kGuardBytes, storage_.end());
    }

private:
    std::vector<std::uint8_t> storage_;
};

} // namespace tvx::aehost
