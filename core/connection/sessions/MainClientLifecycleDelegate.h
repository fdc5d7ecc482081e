#pragma once

#include "core/connection/sessions/ClientLifecycleDelegate.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "toolkit/KTEventBus.h"

#include <memory>
#include <optional>

// Turns the lifecycle of the main connection into bus events; a close also drops
// the session token, which no longer opens anything.
class MainClientLifecycleDelegate : public ClientLifecycleDelegate {
  public:
    MainClientLifecycleDelegate(std::shared_ptr<KTEventBus> eventBus,
                                std::shared_ptr<UserSessionHolder> userSessionHolder);

    void clientDidBeginConnectingToEndPoint(const KTIPEndPoint& endPoint) override;
    void clientDidConnect() override;
    void clientDidBeginClosingConnection() override;
    void clientDidCloseConnection() override;
    void clientDidCloseOnError(const platform::Error& error) override;

  private:
    void publishClosed(std::optional<platform::Error> error);

    const std::shared_ptr<KTEventBus> eventBus_;
    const std::shared_ptr<UserSessionHolder> userSessionHolder_;
};
