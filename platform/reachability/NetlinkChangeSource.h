#pragma once

#include "platform/reachability/NetworkChangeSource.h"

#include <atomic>
#include <thread>

namespace platform::reachability {

// The kernel's own news of links, addresses and routes (rtnetlink), read on a
// thread of its own. The source for systems where no desktop network service runs.
class NetlinkChangeSource final : public NetworkChangeSource {
  public:
    NetlinkChangeSource() = default;
    ~NetlinkChangeSource() override;
    NetlinkChangeSource(const NetlinkChangeSource&) = delete;
    NetlinkChangeSource& operator=(const NetlinkChangeSource&) = delete;

    bool start(Changed changed) override;

  private:
    void read(Changed changed);

    int socket_ = -1;
    int wake_ = -1;  // an eventfd that ends the reading thread
    std::thread thread_;
};

}  // namespace platform::reachability
