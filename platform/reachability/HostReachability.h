#pragma once

#include <string>

namespace platform::reachability {

// Whether `host` can be reached now: its name resolves and the system has a route
// to one of its addresses. Loopback ("localhost", 127.0.0.0/8, ::1) always can. It
// blocks while the name resolves, so it runs off the main thread.
bool isHostReachable(const std::string& host);

}  // namespace platform::reachability
