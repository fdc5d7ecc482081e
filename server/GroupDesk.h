#pragma once

#include "envelope/ClientCommon.pb.h"
#include "requests/Request.pb.h"
#include "responses/Response.pb.h"
#include "server/DeskOutlet.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ombrel::server {

// The contact groups of each user, in memory: a default group, made on first use,
// and the groups the user makes, renames and deletes. Every change is pushed to all
// the user's sessions, the one that asked included. All on the server's thread.
class GroupDesk {
  public:
    explicit GroupDesk(DeskOutlet outlet);

    static bool handles(int kind);

    // The answer to a request of the desk's kinds from the logged-in `userId`; none
    // for every other kind.
    std::optional<OMResponse> answer(int kind, const std::string& userId, const OMRequest& request);

    // Replaces the user's groups as they stand, for tests that need groups this
    // server never makes (request kinds, groups without id).
    void replaceGroups(const std::string& userId, std::vector<OMGroup> groups);

  private:
    std::vector<OMGroup>& groupsOf(const std::string& userId);
    // The user group of that id; none for the default group or an unknown id.
    OMGroup* userGroup(const std::string& userId, const std::string& groupId);

    DeskOutlet outlet_;
    std::map<std::string, std::vector<OMGroup>> groups_;
};

}  // namespace ombrel::server
