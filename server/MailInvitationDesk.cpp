/*
 * Turns a batch of invited addresses into one response, looking each up as a login in the account
 * store. Unknown addresses become contact-request events, other members become contacts, and the
 * user's own address is dropped. The contact list and the time are read once before the loop, so
 * all entries of a response share them.
 */
#include "server/MailInvitationDesk.h"

#include "server/ServerIds.h"

#include <algorithm>

namespace ombrel::server {

MailInvitationDesk::MailInvitationDesk(const AccountStore& accounts, DeskOutlet outlet)
    : accounts_(accounts), outlet_(std::move(outlet)) {}

OMResponse MailInvitationDesk::answer(const std::string& userId,
                                      const OMSendMailInvitationsRequest& request) const {
    const std::vector<std::string> contacts = outlet_.contactsOf(userId);
    const std::int64_t now = nowMilliseconds();
    OMResponse response;
    auto* sent = response.MutableExtension(OMResponseRoot::invitations_sent_response);
    for (const auto& invitation : request.invitations()) {
        const Account* member = accounts_.findByLogin(invitation.email());
        if (!member) {
            auto* event = sent->add_contact_requested_by_mail_event();
            event->set_utc_timestamp(now);
            event->set_contact_id(newId());
            event->set_contact_mail(invitation.email());
            continue;
        }
        if (member->userId == userId) {
            continue;
        }
        // A member already among the contacts goes in the default group, any other in the group of
        // invitations sent. Nothing is stored here, so the group depends on contactsOf() alone.
        const bool known =
            std::find(contacts.begin(), contacts.end(), member->userId) != contacts.end();
        auto* contact = sent->add_contacts();
        contact->set_user_id(member->userId);
        contact->set_login(member->login);
        contact->set_nickname(member->nickname);
        contact->mutable_group_id()->set_type(known ? OM_GROUP_TYPE_DEFAULT
                                                    : OM_GROUP_TYPE_INVITATIONS_SENT);
        contact->set_timestamp(now);
    }
    return response;
}

}  // namespace ombrel::server
