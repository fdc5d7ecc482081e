#pragma once

#include "ViewController/Placeholders/PlaceholderScreen.h"
#include "ViewController/Shell/UserNotificationCenter.h"
#include "platform/di/Injections.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Ui {
class ContactsListViewController;
}

// The contact list of the home screen's "Contacts" tab, until it is built: it answers
// a contact request and delivers the notification of a received one as the real list
// will, and keeps the people of the running conference, who count against the limit
// of a call.
class ContactsListViewController : public PlaceholderScreen {
    Q_OBJECT

  public:
    static void declareInjections(platform::di::Injections<ContactsListViewController>& in) {
        in.inherit<BaseViewController>();
        in.property("userNotificationCenter", &ContactsListViewController::notificationCenter_);
    }

    ContactsListViewController();
    ~ContactsListViewController() override;

    // YES accepts the contact request shown, NO declines it.
    void repliedToInvitationWithResponse(bool accepted);
    const std::optional<bool>& lastResponse() const { return lastResponse_; }

    // "Invitation request" "from <nickname>", with the button "Accept".
    void createSystemNotificationWithNickName(const std::string& nickname);

    void addUserToInConferenceList(const std::string& userId);
    void clearInConferenceUserList();
    const std::vector<std::string>& inConferenceUsers() const { return inConferenceUsers_; }
    // A new group of that name.
    void addGroup(const std::string& name);

  private:
    std::unique_ptr<Ui::ContactsListViewController> ui_;
    std::shared_ptr<ombrel::ui::UserNotificationCenter> notificationCenter_;
    std::optional<bool> lastResponse_;
    std::vector<std::string> inConferenceUsers_;
};
