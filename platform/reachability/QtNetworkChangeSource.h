#pragma once

#include "platform/reachability/NetworkChangeSource.h"

#include <QMetaObject>

#include <memory>

namespace platform::reachability {

// The desktop's network service as Qt's network information reports it
// (NetworkManager, or GLib's monitor). Lives on the thread of the application
// object, which reports there.
class QtNetworkChangeSource final : public NetworkChangeSource {
  public:
    // None when no backend loads here (no application object, no service running).
    static std::unique_ptr<QtNetworkChangeSource> create();
    ~QtNetworkChangeSource() override;

    bool start(Changed changed) override;

  private:
    QtNetworkChangeSource() = default;
    QMetaObject::Connection connection_;
};

}  // namespace platform::reachability
