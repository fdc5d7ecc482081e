#pragma once

#include <functional>

namespace platform::reachability {

// Tells that something about the network changed (a link, an address, a route);
// the reachability monitor then looks at its host again. `changed` may run on any
// thread, and may run for changes that alter nothing.
class NetworkChangeSource {
  public:
    using Changed = std::function<void()>;
    virtual ~NetworkChangeSource() = default;
    // False when the source cannot watch this system.
    virtual bool start(Changed changed) = 0;
};

}  // namespace platform::reachability
