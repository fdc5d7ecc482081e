#pragma once

#include "requests/Request.pb.h"
#include "responses/Response.pb.h"
#include "server/AccountStore.h"
#include "server/LoginScript.h"
#include "server/PeerConnection.h"
#include "server/Replier.h"

#include <asio.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ombrel::server {

// The log-in requests whose answers tests script (LoginScript): the version check,
// refused token log-ins, and the social log-in's round trip, in which the log-in
// request is held until its access token arrives on the same connection. All on
// the server's thread.
class LoginDesk {
  public:
    // Logs `account` in on the connection and answers the log-in response.
    using LogIn = std::function<OMResponse(PeerConnection& connection, const Account& account)>;

    LoginDesk(asio::io_context& context, std::string ownHost, std::shared_ptr<LoginScript> script,
              Replier& replier, const AccountStore& accounts, LogIn logIn);

    // Whether a request of `kind` needs no log-in.
    static bool allowedAnonymously(int kind);

    OMResponse versionChecked() const;
    // The refusal of the next token log-in, when the script wants one.
    std::optional<OMResponse> tokenRefusal();
    // Holds the social log-in and asks for the network's authorisation; without a
    // script, it is refused at once.
    void holdExternalLogIn(const std::shared_ptr<PeerConnection>& connection,
                           const OMRequest& request);
    // The access token of a held social log-in; answers the held request too.
    OMResponse accessTokenSent(const std::shared_ptr<PeerConnection>& connection,
                               const OMRequest& request);
    void connectionClosed(std::uint64_t connectionId);

    static OMResponse loginFailed(int cause);

  private:
    struct Held {
        OMRequest request;
        LoginScript::ExternalLogIn script;
    };

    asio::io_context& context_;
    std::string ownHost_;
    std::shared_ptr<LoginScript> script_;
    Replier& replier_;
    const AccountStore& accounts_;
    LogIn logIn_;
    std::map<std::uint64_t, Held> held_;  // by connection id
};

}  // namespace ombrel::server
