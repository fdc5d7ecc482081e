#pragma once

#include "core/managers/BackgroundReconnecting.h"
#include "core/managers/BaseManager.h"
#include "pushes/PushUp.om.h"

#include <memory>

// Starts the background reconnection when the main connection is lost while a user
// is logged in, and notes the server's error pushes.
class ErrorManager : public BaseManager {
  public:
    // The reconnection is the connection controller's, bound to BackgroundReconnecting
    // in the container; a core without one (tests of other parts) reconnects nothing.
    void awakeFromContainer(platform::di::Container& container);

    std::vector<std::string> followedEventTypes() const override;
    void eventBus(KTEventBus& bus, const std::shared_ptr<const KTEvent>& event) override;

    void handleOMErrorPushUp(const OMErrorPushUp& push);

    std::shared_ptr<BackgroundReconnecting> connectionController;

  protected:
    void declarePushHandlers() override;
};
