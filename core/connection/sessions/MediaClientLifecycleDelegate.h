#pragma once

#include "core/connection/sessions/ClientLifecycleDelegate.h"
#include "core/connection/sessions/ConnectionRoleRecord.h"
#include "toolkit/KTEventBus.h"

#include <memory>
#include <optional>
#include <string>

// Tells the bus when a conference's connection has closed. It leaves the user's
// session token alone: the main connection and a later log-in still need it. The
// connection is recorded as the conference's from before it opens until it closes,
// so that the push aggregator takes the conference's pushes from it.
class MediaClientLifecycleDelegate : public ClientLifecycleDelegate {
  public:
    MediaClientLifecycleDelegate(std::string conferenceId, std::shared_ptr<KTEventBus> eventBus,
                                 std::shared_ptr<ConnectionRoleRegistry> connectionRoles = {});

    void clientDidBeginConnectingToEndPoint(const KTIPEndPoint&) override {}
    void clientWillOpenConnection(std::uint64_t connectionId) override;
    void clientDidConnect() override {}
    void clientDidBeginClosingConnection() override {}
    void clientDidCloseConnection() override;
    void clientDidCloseOnError(const platform::Error& error) override;

    const std::string& conferenceId() const { return conferenceId_; }

    // A connect that failed: its connection never opened and is heard of no more.
    void connectionFailed() { role_.forget(); }

  private:
    void publishClosed(std::optional<platform::Error> error);

    const std::string conferenceId_;
    const std::shared_ptr<KTEventBus> eventBus_;
    ConnectionRoleRecord role_;
};
