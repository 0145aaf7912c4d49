#pragma once

// A bounded wait for something no descriptor or signal announces (a child's end when we must not
// reap it blindly): `done` is asked at once, then after pauses that double from 1 ms up to 20 ms,
// so a quick end is seen quickly and a slow one costs little.

#include <algorithm>
#include <chrono>
#include <thread>

namespace tvx {

// Whether `done` answered true before `bound` had passed.
template <class Done> bool PollUntil(std::chrono::milliseconds bound, Done&& done) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    auto pause = std::chrono::milliseconds(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace tvx
