#pragma once

#include "ViewController/Placeholders/PlaceholderScreen.h"
#include "ViewController/Shell/UserNotificationCenter.h"
#include "platform/di/Injections.h"

#include <memory>

namespace Ui {
class ContactsListViewController;
}

// The contact list inside the home screen, until it is built: it answers a contact
// request and delivers the notification of a received one as the real list will.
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

  private:
    std::unique_ptr<Ui::ContactsListViewController> ui_;
    std::shared_ptr<ombrel::ui::UserNotificationCenter> notificationCenter_;
    std::optional<bool> lastResponse_;
};
