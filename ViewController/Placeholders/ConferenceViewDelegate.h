#pragma once

#include <string>

// The conference screen's delegate for the end of its conference: the application
// delegate for the demonstration conference, the home screen otherwise.
class ConferenceViewDelegate {
  public:
    virtual ~ConferenceViewDelegate() = default;
    // The conference screen has left its conference.
    virtual void conferenceIsFinish() = 0;
    virtual void userWithIdHasBeenAddedToConference(const std::string& userId) = 0;
};
