#pragma once

#include "ViewController/Base/BaseViewDelegate.h"
#include "ViewController/Placeholders/ConferenceViewDelegate.h"
#include "ViewController/Placeholders/PlaceholderScreen.h"

#include <memory>

class ConferenceViewController;
class ConferencesListViewController;
class ContactsListViewController;
class UserProfile;

namespace Ui {
class ContactsViewController;
}

// The home screen, until it is built: its two lists, the user's profile, the
// presence at sleep and wake, and its buttons for log-out and quit, which ask the
// navigation as the presence list will. It is the navigation delegate of the details
// screens and the conference delegate of its own conference screen.
class ContactsViewController : public PlaceholderScreen,
                               public BaseViewDelegate,
                               public ConferenceViewDelegate {
    Q_OBJECT

  public:
    ContactsViewController();
    ~ContactsViewController() override;

    void setProfile(std::shared_ptr<UserProfile> profile);
    const std::shared_ptr<UserProfile>& profile() const { return profile_; }
    // Remembers the presence and asks for "away" (2); restores the remembered one.
    void goesToSleep() { record("goesToSleep"); }
    void savePresence() { record("savePresence"); }
    void restorePresenceState() { record("restorePresenceState"); }
    void mute(bool muted) override { record(muted ? "mute:YES" : "mute:NO"); }
    void setConferenceViewController(std::shared_ptr<ConferenceViewController> screen);
    const std::shared_ptr<ConferenceViewController>& conferenceViewController() const {
        return conferenceViewController_;
    }

    // Made on first ask, dropped by unload.
    std::shared_ptr<ContactsListViewController> contactsListViewController();
    std::shared_ptr<ConferencesListViewController> conferencesListViewController();
    QWidget* sideLine() const;

    void unload() override;

    // ConferenceViewDelegate.
    void conferenceIsFinish() override { record("conferenceIsFinish"); }
    void userWithIdHasBeenAddedToConference(const std::string& /*userId*/) override {}

  private:
    std::unique_ptr<Ui::ContactsViewController> ui_;
    std::shared_ptr<UserProfile> profile_;
    std::shared_ptr<ConferenceViewController> conferenceViewController_;
    std::shared_ptr<ContactsListViewController> contactsList_;
    std::shared_ptr<ConferencesListViewController> conferencesList_;
};
