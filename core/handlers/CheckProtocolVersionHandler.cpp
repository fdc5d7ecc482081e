/*
 * Asks for the protocol version check and takes the session server's host from the answer. The
 * host passes a presence test and a format test before it is logged or stored. A failed request
 * gives null, while an answer without a usable host gives NO and sets no error here.
 */
#include "core/handlers/CheckProtocolVersionHandler.h"

#include "core/connection/requests/RequestBuilder.h"
#include "core/handlers/ServerHostCheck.h"
#include "platform/log/Log.h"
#include "responses/Response.pb.h"

namespace {

constexpr std::string_view kTag = "CheckProtocolVersionHandler";

}  // namespace

std::shared_ptr<BooleanResult> CheckProtocolVersionHandler::handleOnSession(
    Session& session, const CheckProtocolVersionRequest& /*request*/, platform::Error* error) {
    std::shared_ptr<const OMVersionCheckedResponse> answer = session.request(
        *RequestBuilder::checkProtocolVersion(), OMResponseRoot::versionCheckedResponse(), error);
    if (!answer) {
        return nullptr;
    }
    if (!answer->has_session_manager_public_address()) {
        platform::log::warning(kTag, "The version check named no session server");
        return BooleanResult::booleanResultWithValue(false);
    }
    const std::string& host = answer->session_manager_public_address();
    if (!ServerHostCheck::isHostNameOrAddress(host)) {
        // Not echoed: it is outside input and may hold anything.
        platform::log::warning(kTag, "The version check named an unusable session server");
        return BooleanResult::booleanResultWithValue(false);
    }
    platform::log::info(kTag, "Session server: " + host);
    // Stored before YES is returned, so a caller that sees YES can already read the new host.
    sessionStore->setServerHost(host);
    return BooleanResult::booleanResultWithValue(true);
}
