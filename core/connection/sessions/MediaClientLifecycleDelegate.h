#pragma once

#include "core/connection/sessions/ClientLifecycleDelegate.h"
#include "toolkit/KTEventBus.h"

#include <memory>
#include <optional>
#include <string>

// Tells the bus when a conference's connection has closed. It leaves the user's
// session token alone: the main connection and a later log-in still need it.
class MediaClientLifecycleDelegate : public ClientLifecycleDelegate {
  public:
    MediaClientLifecycleDelegate(std::string conferenceId, std::shared_ptr<KTEventBus> eventBus);

    void clientDidBeginConnectingToEndPoint(const KTIPEndPoint&) override {}
    void clientDidConnect() override {}
    void clientDidBeginClosingConnection() override {}
    void clientDidCloseConnection() override;
    void clientDidCloseOnError(const platform::Error& error) override;

    const std::string& conferenceId() const { return conferenceId_; }

  private:
    void publishClosed(std::optional<platform::Error> error);

    const std::string conferenceId_;
    const std::shared_ptr<KTEventBus> eventBus_;
};
