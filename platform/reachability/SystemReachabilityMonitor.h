#pragma once

#include "platform/reachability/NetworkChangeSource.h"
#include "platform/reachability/ReachabilityMonitor.h"
#include "platform/runloop/SerialQueue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::reachability {

// Looks at the host at start and after every network change that the change source
// tells: on a queue of its own, since resolving a name blocks. A report goes to the
// main queue only when the answer differs from the last one reported.
class SystemReachabilityMonitor final : public ReachabilityMonitor {
  public:
    using Probe = std::function<bool(const std::string& host)>;

    // `probe` decides for one host (isHostReachable by default).
    SystemReachabilityMonitor(std::unique_ptr<NetworkChangeSource> changes, Probe probe = {});
    ~SystemReachabilityMonitor() override;

    // The desktop's network service where it can be watched, else rtnetlink.
    static std::unique_ptr<NetworkChangeSource> makeChangeSource();

    void start(std::string host, Report report) override;

  private:
    struct State;
    static void look(const std::shared_ptr<State>& state);

    std::unique_ptr<NetworkChangeSource> changes_;
    std::shared_ptr<State> state_;
    platform::SerialQueue queue_{"reachability"};
};

}  // namespace platform::reachability
