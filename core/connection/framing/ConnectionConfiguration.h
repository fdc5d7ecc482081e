#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// The values with which one connection is opened.
struct ConnectionConfiguration {
    std::string host;
    // Wide so that a port named by a server is checked before it is narrowed.
    std::int64_t port = 0;
    std::chrono::milliseconds connectionTimeout{15000};
    bool synchronous = true;
    // Zero or negative: no keep-alive (the one-shot connections).
    std::chrono::milliseconds keepAliveInterval{-1};
};
