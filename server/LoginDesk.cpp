/*
 * Answers version checks and log-ins through an outside network as the LoginScript dictates. Such
 * a log-in is held under its connection id while a push demands authentication; the access token
 * sent on the same connection releases it. The token's acknowledgement is returned to the caller,
 * whereas the answer to the held log-in is posted, so that it follows.
 */
#include "server/LoginDesk.h"

#include "platform/log/Log.h"
#include "pushes/PushUp.pb.h"

namespace ombrel::server {

namespace {

constexpr std::string_view kTag = "Server";

}  // namespace

LoginDesk::LoginDesk(asio::io_context& context, std::string ownHost,
                     std::shared_ptr<LoginScript> script, Replier& replier,
                     const AccountStore& accounts, LogIn logIn)
    : context_(context),
      ownHost_(std::move(ownHost)),
      script_(std::move(script)),
      replier_(replier),
      accounts_(accounts),
      logIn_(std::move(logIn)) {}

// Without this exception the token would need a logged-in session, which only the answer to that
// token can bring.
bool LoginDesk::allowedAnonymously(int kind) {
    // The token of a social log-in comes before that log-in is answered.
    return kind == OMRequestRoot::kSendExternalAccessTokenRequestFieldNumber;
}

OMResponse LoginDesk::versionChecked() const {
    OMResponse answer;
    auto* checked = answer.MutableExtension(OMResponseRoot::version_checked_response);
    const LoginScript::VersionAnswer version = script_->versionAnswer();
    switch (version.kind) {
        case LoginScript::VersionAnswer::Kind::OwnHost:
            checked->set_session_manager_public_address(ownHost_);
            break;
        case LoginScript::VersionAnswer::Kind::Named:
            checked->set_session_manager_public_address(version.address);
            break;
        // The address field stays unset, which a client can tell from an empty one.
        case LoginScript::VersionAnswer::Kind::Absent:
            break;
    }
    return answer;
}

// The cause travels as a plain int in the script and is cast to the enum unchecked, so it must be
// one of the enum's values.
OMResponse LoginDesk::loginFailed(int cause) {
    OMResponse response;
    response.MutableExtension(OMResponseRoot::error_response)
        ->MutableExtension(OMResponseRoot::login_failed_error)
        ->set_cause(static_cast<OMLoginFailedError::Cause>(cause));
    return response;
}

// An empty result means no refusal, and the caller goes on with the token log-in.
std::optional<OMResponse> LoginDesk::tokenRefusal() {
    if (std::optional<int> cause = script_->takeTokenRefusal()) {
        platform::log::info(kTag, "token log-in refused by the script");
        return loginFailed(*cause);
    }
    return std::nullopt;
}

void LoginDesk::holdExternalLogIn(const std::shared_ptr<PeerConnection>& connection,
                                  const OMRequest& request) {
    std::optional<LoginScript::ExternalLogIn> script = script_->externalLogIn();
    if (!script) {
        replier_.reply(connection, request, loginFailed(OMLoginFailedError::CAUSE_2));
        return;
    }
    const auto network =
        request.GetExtension(OMRequestRoot::external_login_request).external_network();
    // The script's settings are copied along with the request, so a later change of the script
    // does not affect a log-in already waiting.
    held_[connection->id()] = Held{request, *script};

    OMPushUp push;
    auto* demand = push.MutableExtension(OMPushUpRoot::external_authentication_required_push_up);
    demand->set_external_network(network);
    for (const auto& [key, value] : script->params) {
        auto* param = demand->add_params();
        param->set_key(key);
        param->set_value(value);
    }
    replier_.push(*connection, push);
}

OMResponse LoginDesk::accessTokenSent(const std::shared_ptr<PeerConnection>& connection,
                                      const OMRequest& request) {
    auto found = held_.find(connection->id());
    if (found == held_.end()) {
        return Replier::notFound("no social log-in waits on this connection");
    }
    // Taken out before the token is judged, so each held log-in has one try: a second token finds
    // nothing, even after a wrong first one.
    Held held = std::move(found->second);
    held_.erase(found);
    const auto& sent = request.GetExtension(OMRequestRoot::send_external_access_token_request);
    // A silent script acknowledges the token but leaves the log-in itself unanswered.
    if (!held.script.silent) {
        const Account* account = accounts_.findByLogin(held.script.login);
        OMResponse answer;
        // A scripted failure cause wins even over the right token. Without one, a wrong token and
        // a login with no account both give CAUSE_BAD_LOGIN_OR_PASSWORD.
        if (sent.access_token() == held.script.expectedToken && account &&
            !held.script.failureCause) {
            // The log-in takes effect here, before the acknowledgement; only its answer waits for
            // the posted handler.
            answer = logIn_(*connection, *account);
        } else {
            answer = loginFailed(
                held.script.failureCause.value_or(OMLoginFailedError::CAUSE_BAD_LOGIN_OR_PASSWORD));
        }
        // After the token's acknowledgement, which the caller sends on return.
        asio::post(context_, [this, weak = std::weak_ptr(connection), request = held.request,
                              answer = std::move(answer)]() mutable {
            if (auto open = weak.lock(); open && open->isOpen()) {
                replier_.reply(open, request, std::move(answer));
            }
        });
    }
    return Replier::ack();
}

void LoginDesk::connectionClosed(std::uint64_t connectionId) {
    // Drops a log-in still waiting for its token. An answer already posted checks the connection
    // itself.
    held_.erase(connectionId);
}

}  // namespace ombrel::server
