#pragma once

#include "ViewController/Avatar/AvatarViewController.h"
#include "ViewController/Base/BaseViewController.h"
#include "ViewController/Base/BaseViewDelegate.h"
#include "ViewController/Conference/InvitationControllerDelegate.h"
#include "ViewController/Conference/InvitationForConferenceViewController.h"
#include "ViewController/Contacts/HomeSettings.h"
#include "ViewController/Contacts/PresenceListDelegate.h"
#include "ViewController/Contacts/PresenceListViewController.h"
#include "ViewController/Controls/MyTabsView.h"
#include "ViewController/Controls/NSTextFieldValidationDelegate.h"
#include "ViewController/Placeholders/ConferenceViewController.h"
#include "ViewController/Placeholders/ConferenceViewDelegate.h"
#include "ViewController/Placeholders/ConferencesListViewController.h"
#include "ViewController/Placeholders/ContactsListViewController.h"
#include "ViewController/Placeholders/MeetingsListViewController.h"
#include "ViewController/Popups/Popover.h"
#include "ViewController/Popups/PopupContextualViewColor.h"
#include "core/managers/ActivityManager.h"
#include "core/managers/ActivityManagerDelegate.h"
#include "core/model/DemoConferenceActivity.h"
#include "core/model/UserProfile.h"
#include "core/services/ConferenceService.h"
#include "core/services/ProfileService.h"
#include "platform/di/Injections.h"
#include "platform/urlopener/UrlOpener.h"
#include "toolkit/KTBusinessObjectUpdateDelegate.h"

#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Favorite;
class NSButtonColor;
class Profile;
class TokensView;

namespace Ui {
class ContactsViewController;
}

// The home screen after the log-in, from "ContactsViewController.ui": the user's own
// avatar, nickname, status text and presence at the top; three tabs, "Recents" (the
// meetings list), "Contacts" (the contact list) and "Scheduled" (the scheduled
// conferences list), each with a bar of buttons underneath; the presence picker in a
// popover; one contextual panel at a time over the bar (create a group, the filters,
// the contacts and favourites pickers); and the banner that says the microphone is
// muted. It forwards navigation to the application delegate.
//
// It is also the hub of the calls begun outside the conference room: calls, meet-nows,
// favourites and the demonstration; the incoming-call popup of each invitation; and
// the room, which it makes, shows through the application delegate and hands its
// conference. The lists and details screens send their conference requests with the
// home screen as the request delegate, so every result that opens a conference lands
// here.
//
// Made by the application delegate at the first showing after each log-in, unloaded
// and dropped at log-out. Main thread.
class ContactsViewController : public BaseViewController,
                               public BaseViewDelegate,
                               public ConferenceViewDelegate,
                               public InvitationControllerDelegate,
                               public ActivityManagerDelegate,
                               public PresenceListDelegate,
                               public NSTextFieldValidationDelegate,
                               public KTBusinessObjectUpdateDelegate,
                               public AvatarViewDelegate,
                               public MyTabsViewDelegate {
    Q_OBJECT

  public:
    static void declareInjections(platform::di::Injections<ContactsViewController>& in) {
        in.inherit<BaseViewController>();
        in.property("profileService", &ContactsViewController::profileService);
        in.property("conferenceService", &ContactsViewController::conferenceService);
        in.property("activityManager", &ContactsViewController::activityManager);
        in.property("homeSettings", &ContactsViewController::settings_);
        in.property("urlOpener", &ContactsViewController::urlOpener_);
        in.factory("meetingsListFactory", &ContactsViewController::meetingsListFactory_);
        in.factory("contactsListFactory", &ContactsViewController::contactsListFactory_);
        in.factory("conferencesListFactory", &ContactsViewController::conferencesListFactory_);
        in.factory("conferenceViewFactory", &ContactsViewController::conferenceViewFactory_);
        in.factory("invitationFactory", &ContactsViewController::invitationFactory_);
        in.factory("demoConferenceFactory", &ContactsViewController::demoConferenceFactory_);
    }

    // The tabs, by their index (their buttons' tags).
    static constexpr int kRecentsTab = 0;
    static constexpr int kContactsTab = 1;
    static constexpr int kScheduledTab = 2;

    ContactsViewController();
    ~ContactsViewController() override;

    void awakeFromNib() override;

    // The own profile: observed from now on, shown in the header.
    void setProfile(std::shared_ptr<Profile> profile);
    const std::shared_ptr<Profile>& profile() const { return profile_; }

    // Presence across sleep, power-off and wake.
    void goesToSleep();
    void savePresence();
    void restorePresenceState();
    std::int32_t presenceSaved() const { return presenceSaved_; }
    std::int32_t futurePresence() const { return futurePresence_; }

    // The lists of the tabs; none once unloaded.
    const std::shared_ptr<MeetingsListViewController>& meetingsListViewController() const {
        return meetingsList_;
    }
    const std::shared_ptr<ContactsListViewController>& contactsListViewController() const {
        return contactsList_;
    }
    const std::shared_ptr<ConferencesListViewController>& conferencesListViewController() const {
        return conferencesList_;
    }
    QWidget* sideLine() const;

    // The part of BaseViewDelegate the home screen answers for the screens that hold
    // it as their navigation; each goes on to the application delegate.
    void displaySettings(bool show) override;
    void editAvatar() override;
    void displayImportContacts() override;
    // Shows or hides the banner that says the microphone is muted.
    void mute(bool muted) override;
    // Log-out: the lists and the profile go.
    void unload() override;

    // The header.
    void updateProfile();
    // The presence's image and name, as the header shows them; 5 changes nothing.
    void setType(std::int32_t presence);
    // On the next turn: the presence button fits its label.
    void updatePresenceLabel();

    // The presence popover, from the presence button.
    void showPopoverAction();
    bool isPresencePopoverShown() const;
    PresenceListViewController* presenceListViewController() const {
        return presenceListViewController_;
    }
    // PresenceListDelegate: the row the user picked.
    void presenceListWantChangePresence(std::int32_t presence) override;

    // The tabs and their bars.
    void startACallAction();
    void scheduleACall();
    void showChat();
    void feedBackAction();
    void helpButtonAction();
    // MyTabsViewDelegate.
    void tabChanged(NSButtonColor& button) override;
    void pushTabBarWithView(QWidget* bar);
    MyTabsView* tabView() const { return tabView_; }

    // The contextual panel over the bar: one at a time.
    void addGroup();
    void addGroupAction();
    void filterOptions();
    void filterOptionsConf();
    void displayContactsPicker();
    void hideContactsPicker();
    void showFavoritesDetails(const std::shared_ptr<Favorite>& favorite);
    void askHideFavoritesPicker();
    void hideFavoritesPicker();
    // The panel on show, and its content; none when no panel is open.
    PopupContextualViewColor* contextualPopup() const { return contextualPopup_; }
    QWidget* contextualContent() const;
    // The token picker of the contacts picker panel: the contact list shows its
    // selection there.
    TokensView* contactsTokensView() const;
    // The screen popup of the schedule explanation, and its OK.
    void schedule();
    void okAction();

    // NSTextFieldValidationDelegate: the create-group field's length.
    bool externValidationForTextField(NSTextFieldColor& field) override;
    // Active from two characters of group name on.
    void updateCreateGroupButton();

    // The status field's editing.
    void controlTextDidBeginEditing();
    void controlTextDidChange();
    void controlTextDidEndEditing();

    // KTBusinessObjectUpdateDelegate: the own profile changed.
    void objectHadPropertyUpdated(const std::shared_ptr<KTBusinessObject>& object,
                                  const std::string& propertyName,
                                  const std::any& oldValue) override;
    void objectHadMultiplePropertiesUpdated(
        const std::shared_ptr<KTBusinessObject>& object) override;

    // Calls, meet-nows, favourites and the demonstration.
    void createConferenceWithUsers(const std::vector<std::string>& userIds);
    void createMeetNowWithUserIds(const std::vector<std::string>& userIds,
                                  const std::vector<std::string>& userMails,
                                  const std::optional<std::string>& message);
    void callFavorite(const std::shared_ptr<Favorite>& favorite);
    void infoFavorite(const std::shared_ptr<Favorite>& favorite);
    void showDemoIntroductionPopup();
    void startDemo();
    void cancelDemo();
    const std::shared_ptr<DemoConferenceActivity>& demoConference() const {
        return demoConference_;
    }

    // Incoming invitations.
    void invitationReceived(const std::shared_ptr<Invitation>& invitation, Date time) override;
    const std::shared_ptr<InvitationForConferenceViewController>& invitationController() const {
        return invitationController_;
    }
    // InvitationControllerDelegate.
    void userDidAcceptInvitation(const std::shared_ptr<Invitation>& invitation) override;
    void userDidDeclineInvitation(const std::shared_ptr<Invitation>& invitation) override;
    void userDidLaterInvitation(const std::shared_ptr<Invitation>& invitation) override;
    void userDidIgnoreInvitation(const std::shared_ptr<Invitation>& invitation) override;

    // ActivityManagerDelegate: news of the conferences elsewhere.
    void activeActivityDidEnded(const KTGUID& conferenceId) override;
    void activeActivityDidOwnDeclined(const KTGUID& conferenceId) override;
    void activeActivityDidOwnJoined(const KTGUID& conferenceId) override;

    // The conference room. Named apart from the navigation's openConferenceView, which
    // opens a room for a conference the log-in screen made: this one makes the home
    // screen's room when it has none and has the application delegate show it.
    void openConferenceWindow();
    // None when the application delegate closes the conference.
    void setConferenceViewController(std::shared_ptr<ConferenceViewController> screen);
    const std::shared_ptr<ConferenceViewController>& conferenceViewController() const {
        return conferenceViewController_;
    }
    // ConferenceViewDelegate.
    void userWithIdHasBeenAddedToConference(const std::string& userId) override;
    void conferenceIsFinish() override;

    // The content of the screen popups and the bars, for those that look at them.
    QWidget* demoPopupContent() const;
    QWidget* schedulePopupContent() const;
    Ui::ContactsViewController* ui() const { return ui_.get(); }

    std::shared_ptr<ProfileService> profileService;
    std::shared_ptr<ConferenceService> conferenceService;
    std::shared_ptr<ActivityManager> activityManager;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    template <typename Self>
    std::weak_ptr<Self> weakAs() {
        return std::weak_ptr<Self>(
            std::static_pointer_cast<ContactsViewController>(shared_from_this()));
    }
    std::shared_ptr<BaseViewDelegate> navigation() const { return delegate(); }

    // Loading, once.
    void makeLists();
    void styleHeader();
    void makeTabs();
    void styleBars();
    void makeAvatar();
    void connectActions();
    void registerRequestHandlers();
    void registerConferenceResultHandlers();

    // The presence chosen as if the user picked it: sent unless it is the profile's.
    void choosePresence(std::int32_t presence);
    void setProfilePresence(std::int32_t presence);
    QString placeholderText() const;

    // The panel: opened at `anchor` with `content`; a toggle closes any open one.
    void showContextualPopup(QWidget* anchor, QWidget* content);
    void hideContextualPopup();
    bool toggleOffContextualPopup();
    bool isContextualContent(const QWidget* content) const;
    // Gives a picker's bar its controls back, when the panel closing is that picker's.
    void enableBarOfPicker(QWidget* content);

    // The call flow's steps.
    void showCreatingConference();
    std::vector<std::string> notYetInConference(const std::vector<std::string>& userIds) const;
    std::shared_ptr<Conference> openConference() const;
    void giveConferenceToRoom(const std::shared_ptr<Conference>& conference);
    void showConferenceError(const char* titleKey);
    void closeInvitationFor(const KTGUID& conferenceId);
    void acceptSucceeded(const std::shared_ptr<Conference>& conference);
    void acceptFailed();

    std::unique_ptr<Ui::ContactsViewController> ui_;
    bool loaded_ = false;
    std::shared_ptr<Profile> profile_;
    std::int32_t futurePresence_ = 0;
    std::int32_t presenceSaved_ = 0;
    QPointer<PresenceListViewController> presenceListViewController_;
    QPointer<Popover> presencePopover_;
    QPointer<MyTabsView> tabView_;
    QPointer<PopupContextualViewColor> contextualPopup_;
    bool favoritesHideRequest_ = false;
    std::shared_ptr<AvatarViewController> avatarViewController_;
    std::shared_ptr<MeetingsListViewController> meetingsList_;
    std::shared_ptr<ContactsListViewController> contactsList_;
    std::shared_ptr<ConferencesListViewController> conferencesList_;

    std::shared_ptr<ConferenceViewController> conferenceViewController_;
    // The room opened for an accept that has not been answered yet.
    std::weak_ptr<ConferenceViewController> acceptingRoom_;
    std::shared_ptr<InvitationForConferenceViewController> invitationController_;
    std::shared_ptr<DemoConferenceActivity> demoConference_;

    std::shared_ptr<HomeSettings> settings_;
    std::shared_ptr<platform::urlopener::UrlOpener> urlOpener_;
    platform::di::Factory<MeetingsListViewController> meetingsListFactory_;
    platform::di::Factory<ContactsListViewController> contactsListFactory_;
    platform::di::Factory<ConferencesListViewController> conferencesListFactory_;
    platform::di::Factory<ConferenceViewController> conferenceViewFactory_;
    platform::di::Factory<InvitationForConferenceViewController> invitationFactory_;
    platform::di::Factory<DemoConferenceActivity> demoConferenceFactory_;
};
