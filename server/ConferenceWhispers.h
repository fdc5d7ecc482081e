#pragma once

#include <string>
#include <vector>

namespace ombrel::server {

// Who whispers with whom in one conference: the invitations still unanswered and
// the whispers under way, each between an inviter and a guest. Knows nothing of
// connections; the conference checks who is on the air and sends the pushes. On
// the server's thread.
class ConferenceWhispers {
  public:
    // Records the invitation; false when the two already have one or whisper.
    bool invite(const std::string& inviterId, const std::string& guestId);
    // The guest answers the inviter's invitation; false when there is none.
    bool accept(const std::string& guestId, const std::string& inviterId);
    bool decline(const std::string& guestId, const std::string& inviterId);
    // Ends every whisper and invitation of `userId`, as inviter or guest; the others
    // it involved.
    std::vector<std::string> leave(const std::string& userId);

  private:
    struct Link {
        std::string inviterId;
        std::string guestId;
        bool accepted = false;
    };

    std::vector<Link>::iterator pendingOf(const std::string& guestId, const std::string& inviterId);

    std::vector<Link> links_;
};

}  // namespace ombrel::server
