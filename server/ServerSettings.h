#pragma once

#include "server/DemoVoice.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ombrel::server {

// What the stand-in server is started with. Ports of 0 take any free port, which is
// what the tests use so that they never collide.
struct ServerSettings {
    std::string host = "127.0.0.1";
    std::uint16_t port = 10001;
    // A second address the session listener also takes, on the same port (empty:
    // none), so that the version check can name a session server apart from the
    // one it is asked on.
    std::string secondHost;
    std::string accountsPath = "server/accounts.example.json";
    // Each conference's manager listens on the first free port of this range.
    std::uint16_t conferencePortFirst = 10100;
    std::uint16_t conferencePortLast = 10199;
    // The largest frame body accepted or sent; a longer announced frame closes the
    // connection that announced it.
    std::size_t maxFrameSize = 64 * 1024 * 1024;
    // The same before the connection has logged in (or joined, on a conference port):
    // a log-in or a join with its offer is far smaller.
    std::size_t maxFrameSizeBeforeLogIn = 64 * 1024;
    // What may wait in one connection's write queue; a peer that reads so slowly that
    // more piles up is closed.
    std::size_t maxQueuedWriteBytes = 4 * 1024 * 1024;
    // The most ids, types or members one request may name.
    std::size_t maxRequestItems = 1000;
    // A connection that completes no frame for this long is closed; well above the
    // client's keep-alive of 30 s.
    std::chrono::milliseconds idleTimeout{120000};
    // A conference in which nobody has joined for this long ends.
    std::chrono::milliseconds conferenceUnjoinedTimeout{60000};
    // The pause before accepting again when the process is out of descriptors.
    std::chrono::milliseconds acceptRetryDelay{100};
    // Password hashing runs on this many threads, off the io thread (0: half the
    // processors, at least two).
    unsigned passwordThreads = 0;
    // Log-ins of one connection being checked at once; more are refused at once.
    unsigned maxLogInsInFlight = 4;
    // Session tokens log in again for this long, and each account keeps at most this
    // many (the oldest goes first).
    std::chrono::seconds sessionTokenLifetime{std::chrono::hours(24 * 7)};
    std::size_t maxSessionTokensPerAccount = 16;
    // The voices of every demonstration conference. Their tones sit on bin centres of
    // the client mixer's 1024-point transform at 48 kHz (10 and 7 times 46.875 Hz),
    // where its ear model holds exactly, and below 620 Hz, so that a whole head's
    // delay stays under half a period and can be measured.
    std::vector<DemoVoice> demoVoices = {{"Ada", 468.75, 0.25, {}}, {"Lin", 328.125, 0.25, {}}};
    // Demonstration conferences at once: each needs no account, and holds a port and
    // an engine per voice while it runs.
    std::size_t maxDemoConferences = 8;
};

}  // namespace ombrel::server
