#pragma once

#include <chrono>
#include <thread>

namespace ombrel::testing {

// Waits for a condition that other threads make true, polling it; whether it came true
// within `bound`. The default bound is far above what a loaded machine needs: it only
// decides how long a failing test takes.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds bound = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace ombrel::testing
