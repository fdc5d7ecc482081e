#pragma once

#include <functional>
#include <string>

namespace platform::reachability {

// Follows whether one host can be reached. The shell watches the session server
// through it; tests drive a fake.
class ReachabilityMonitor {
  public:
    // Runs on the main queue.
    using Report = std::function<void(bool reachable)>;
    virtual ~ReachabilityMonitor() = default;
    // Reports once soon after, then every time the answer changes.
    virtual void start(std::string host, Report report) = 0;
};

}  // namespace platform::reachability
