#pragma once

#include "envelope/ClientCommon.pb.h"
#include "requests/Request.pb.h"
#include "responses/Response.pb.h"
#include "server/AccountStore.h"
#include "server/PeerConnection.h"
#include "server/Replier.h"

#include <asio.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ombrel::server {

// The matches of outside people against the accounts, by e-mail address (the
// account's login): the address book's people, and a small network of the desk's
// own. Before its answer a match pushes its progress, the members it found (and
// whether each was a contact already) and the members who became contacts; the
// answer lists the non-members under the ids they were sent with. A network match
// first asks for the user's authorisation at the network and waits for the access
// token on the same connection. All on the server's thread.
class ImportDesk {
  public:
    // What the desk needs of the session server's users.
    struct Users {
        std::function<bool(const std::string& userId, const std::string& memberId)> areContacts;
        std::function<void(const std::string& userId, const std::string& memberId)> makeContacts;
    };

    // The parameters of the network's log-in page the desk asks for.
    static const std::vector<std::pair<std::string, std::string>>& authenticationParams();
    // The people of the desk's own network that are no accounts.
    static std::vector<OMExternalContact> networkOutsiders();

    ImportDesk(asio::io_context& context, const AccountStore& accounts, Replier& replier,
               Users users);

    static bool handles(int kind);
    void handle(const std::shared_ptr<PeerConnection>& connection, const OMRequest& request,
                int kind);
    // The access token of a network match that waits on the connection: acknowledged,
    // and the match goes on. False when no match waits there.
    bool takeAccessToken(const std::shared_ptr<PeerConnection>& connection,
                         const OMRequest& request);
    void connectionClosed(std::uint64_t connectionId);

  private:
    void matchAddressBook(const std::shared_ptr<PeerConnection>& connection,
                          const OMRequest& request);
    // Pushes what the match of `people` found and answers `request` with it.
    void match(const std::shared_ptr<PeerConnection>& connection, const OMRequest& request,
               OMExternalNetwork network, const std::vector<OMExternalContact>& people);
    const Account* memberOf(const OMExternalContact& person, const std::string& userId) const;
    std::vector<OMExternalContact> ownNetwork(const std::string& userId) const;

    asio::io_context& context_;
    const AccountStore& accounts_;
    Replier& replier_;
    Users users_;
    std::map<std::uint64_t, OMRequest> waiting_;  // network matches, by connection id
};

}  // namespace ombrel::server
