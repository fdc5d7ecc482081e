#pragma once

// What the error manager asks of the connection controller when the main
// connection is lost while a user is logged in. The controller checks its own state
// and the network's reachability, and reconnects asynchronously.
class BackgroundReconnecting {
  public:
    virtual ~BackgroundReconnecting() = default;
    virtual void tryBackgroundReconnection() = 0;
};
