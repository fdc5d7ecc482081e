/*
 * Declares a screen that keeps the last identifier and meeting it was given, for callers to read
 * back.
 */
#pragma once

#include "ViewController/Placeholders/PlaceholderScreen.h"

#include <memory>
#include <string>

class Meeting;

namespace Ui {
class MeetingDetailsViewController;
}

// The meeting screen of the side area, until it is built.
class MeetingDetailsViewController : public PlaceholderScreen {
    Q_OBJECT

  public:
    MeetingDetailsViewController();
    ~MeetingDetailsViewController() override;

    void setMeetingId(const std::string& identifier);
    void setMeeting(std::shared_ptr<Meeting> meeting);
    // Empty until setMeetingId is called; setMeeting does not fill it in.
    const std::string& shownId() const { return shownId_; }
    const std::shared_ptr<Meeting>& meeting() const { return meeting_; }

  private:
    std::unique_ptr<Ui::MeetingDetailsViewController> ui_;
    std::string shownId_;
    // Shared, so the meeting lives at least as long as it is held here.
    std::shared_ptr<Meeting> meeting_;
};
