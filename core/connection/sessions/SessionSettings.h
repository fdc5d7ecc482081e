#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

// The settings of the whole connection layer, one value shared by the stores,
// providers, sessions and connections. Tests shorten the times.
struct SessionSettings {
    // The session server of the one-shot sessions until the version check names
    // another. The application sets the deployment's host at start-up; loopback
    // until then, so that nothing leaves the machine by default.
    std::string defaultHostAddress = "127.0.0.1";
    // The port of every session-server end point.
    std::int32_t defaultHostPort = 10001;
    std::chrono::milliseconds connectTimeout{15000};
    // Main and conference connections; one-shot connections send none.
    std::chrono::milliseconds keepAliveInterval{30000};
    // The default wait for a response.
    std::chrono::milliseconds responseTimeout{30000};
    // A frame above this closes the connection: a peer cannot make the client buffer more.
    std::size_t maximumFrameSize = 64 * 1024 * 1024;
};
