#pragma once

#include <chrono>
#include <memory>

class Invitation;

// What the conference manager tells each of its delegates (the screens while they
// are loaded). Called on the main thread.
class ConferenceManagerDelegate {
  public:
    using Date = std::chrono::system_clock::time_point;

    virtual ~ConferenceManagerDelegate() = default;

    // A conference invitation arrived, sent to the user at `time`.
    virtual void invitationReceived(const std::shared_ptr<Invitation>& invitation, Date time) = 0;
};
