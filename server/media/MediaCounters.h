#pragma once

#include <atomic>

namespace ombrel::server {

// How much engine the server holds at the moment: for tests and diagnostics.
struct MediaCounters {
    std::atomic<int> conferences{0};        // conferences whose factory and device run
    std::atomic<int> masterConnections{0};  // master peer connections alive
};

}  // namespace ombrel::server
