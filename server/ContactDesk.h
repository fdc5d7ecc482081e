#pragma once

#include "envelope/ClientCommon.pb.h"
#include "pushes/PushUp.pb.h"
#include "requests/Request.pb.h"
#include "responses/Response.pb.h"
#include "server/AccountStore.h"
#include "server/DeskOutlet.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ombrel::server {

// The contact requests of the session protocol beyond asking and answering: moving
// contacts between groups (pushed back to all the user's sessions), naming a
// contact's profile fields, the member searches by name, paged, and by login, and
// the favourites, which only a test sets. All on the server's thread.
class ContactDesk {
  public:
    ContactDesk(const AccountStore& accounts, DeskOutlet outlet);

    static bool handles(int kind);

    // The answer to a request of the desk's kinds from the logged-in `userId`; none
    // for every other kind.
    std::optional<OMResponse> answer(int kind, const std::string& userId, const OMRequest& request);

    void setFavorites(const std::string& userId, std::vector<OMFavorite> favorites);

  private:
    OMResponse changeGroup(const std::string& userId, const OMChangeContactGroupRequest& request);
    OMResponse search(const std::string& userId, const OMSearchContactsRequest& request) const;
    OMResponse searchByLogin(const std::string& userId,
                             const OMSearchContactByLoginRequest& request) const;

    const AccountStore& accounts_;
    bool isContact(const std::string& userId, const std::string& contactId) const;

    DeskOutlet outlet_;
    std::map<std::string, std::vector<OMFavorite>> favorites_;
};

}  // namespace ombrel::server
