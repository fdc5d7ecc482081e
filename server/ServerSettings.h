#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ombrel::server {

// What the stand-in server is started with. Ports of 0 take any free port, which is
// what the tests use so that they never collide.
struct ServerSettings {
    std::string host = "127.0.0.1";
    std::uint16_t port = 10001;
    std::string accountsPath = "server/accounts.example.json";
    // Each conference's manager listens on the first free port of this range.
    std::uint16_t conferencePortFirst = 10100;
    std::uint16_t conferencePortLast = 10199;
    // The largest frame body accepted or sent; a longer announced frame closes the
    // connection that announced it.
    std::size_t maxFrameSize = 64 * 1024 * 1024;
};

}  // namespace ombrel::server
