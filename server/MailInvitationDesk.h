#pragma once

#include "requests/Request.pb.h"
#include "responses/Response.pb.h"
#include "server/AccountStore.h"
#include "server/DeskOutlet.h"

#include <string>

namespace ombrel::server {

// Invitations to the service by e-mail: an address no account has becomes an
// invitation sent by mail; one that is a member's login answers that member as a
// contact, in the user's contacts or among the requests sent. Sends no mail. On the
// server's thread.
class MailInvitationDesk {
  public:
    MailInvitationDesk(const AccountStore& accounts, DeskOutlet outlet);

    OMResponse answer(const std::string& userId, const OMSendMailInvitationsRequest& request) const;

  private:
    const AccountStore& accounts_;
    DeskOutlet outlet_;
};

}  // namespace ombrel::server
