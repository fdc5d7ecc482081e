/*
 * Records each request made of the contact list, with its argument in some entries, and keeps the
 * last answer and the users in the conference. Only the invitation notification reaches outside
 * the screen, through the injected notification centre.
 */
#include "ViewController/Placeholders/ContactsListViewController.h"

#include "ui_ContactsListViewController.h"

ContactsListViewController::ContactsListViewController()
    : PlaceholderScreen(300), ui_(std::make_unique<Ui::ContactsListViewController>()) {
    ui_->setupUi(contentView());
}

ContactsListViewController::~ContactsListViewController() = default;

void ContactsListViewController::repliedToInvitationWithResponse(bool accepted) {
    record(accepted ? "repliedToInvitationWithResponse:YES" : "repliedToInvitationWithResponse:NO");
    lastResponse_ = accepted;
}

void ContactsListViewController::createSystemNotificationWithNickName(const std::string& nickname) {
    record("createSystemNotificationWithNickName");
    // With no centre injected, the call is still recorded but nothing is delivered.
    if (!notificationCenter_) {
        return;
    }
    notificationCenter_->deliverNotification(
        {"Ombrel", "Invitation request", "from " + nickname, "Accept"},
        QStringLiteral("ombrel_notifications_invitations"));
}

void ContactsListViewController::addUserToInConferenceList(const std::string& userId) {
    record("addUserToInConferenceList:" + userId);
    // Repeats are kept: adding "u1" twice leaves two entries until the list is cleared.
    inConferenceUsers_.push_back(userId);
}

void ContactsListViewController::clearInConferenceUserList() {
    record("clearInConferenceUserList");
    inConferenceUsers_.clear();
}

void ContactsListViewController::addGroup(const std::string& name) {
    // Only the record changes: "Team" gives "addGroup:Team", and no group is stored.
    record("addGroup:" + name);
}
