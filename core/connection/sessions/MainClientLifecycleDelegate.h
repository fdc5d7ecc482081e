#pragma once

#include "core/connection/sessions/ClientLifecycleDelegate.h"
#include "core/connection/sessions/ConnectionRoleRecord.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "toolkit/KTEventBus.h"

#include <memory>
#include <optional>

// Turns the lifecycle of the main connection into bus events; a close also drops
// the session token, which no longer opens anything. The connection is recorded
// as the main one from before it opens until it closes, so that the push
// aggregator takes its pushes.
class MainClientLifecycleDelegate : public ClientLifecycleDelegate {
  public:
    MainClientLifecycleDelegate(std::shared_ptr<KTEventBus> eventBus,
                                std::shared_ptr<UserSessionHolder> userSessionHolder,
                                std::shared_ptr<ConnectionRoleRegistry> connectionRoles = {});

    void clientDidBeginConnectingToEndPoint(const KTIPEndPoint& endPoint) override;
    void clientWillOpenConnection(std::uint64_t connectionId) override;
    void clientDidConnect() override;
    void clientDidBeginClosingConnection() override;
    void clientDidCloseConnection() override;
    void clientDidCloseOnError(const platform::Error& error) override;

    // A connect that failed: its connection never opened and is heard of no more.
    void connectionFailed() { role_.forget(); }

  private:
    void publishClosed(std::optional<platform::Error> error);

    const std::shared_ptr<KTEventBus> eventBus_;
    const std::shared_ptr<UserSessionHolder> userSessionHolder_;
    ConnectionRoleRecord role_;
};
