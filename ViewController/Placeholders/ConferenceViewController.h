#pragma once

#include "ViewController/Placeholders/ConferenceViewDelegate.h"
#include "ViewController/Placeholders/PlaceholderScreen.h"

#include <memory>

class Conference;

namespace Ui {
class ConferenceViewController;
}

// The conference screen, until it is built: it holds its conference and, when asked
// to leave (its Leave button, or the application), tells its navigation delegate,
// leaves the conference and tells its conference delegate as the real one will.
class ConferenceViewController : public PlaceholderScreen {
    Q_OBJECT

  public:
    ConferenceViewController();
    ~ConferenceViewController() override;

    void awakeFromNib() override;

    // Not kept alive by the screen.
    void setConferenceViewDelegate(std::weak_ptr<ConferenceViewDelegate> delegate);
    std::shared_ptr<ConferenceViewDelegate> conferenceViewDelegate() const {
        return conferenceViewDelegate_.lock();
    }
    void setConference(std::shared_ptr<Conference> conference);
    const std::shared_ptr<Conference>& conference() const { return conference_; }

    // First closeConference on the navigation delegate, then the conference is left;
    // conferenceIsFinish follows at once when the conference delegate is the
    // navigation's too.
    void leaveConferenceAction();

  private:
    std::unique_ptr<Ui::ConferenceViewController> ui_;
    std::weak_ptr<ConferenceViewDelegate> conferenceViewDelegate_;
    std::shared_ptr<Conference> conference_;
};
