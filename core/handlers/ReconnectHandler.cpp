/*
 * Retries a token log-in in a blocking loop, dispatching a fresh request each time and returning
 * the first clean result.
 */
#include "core/handlers/ReconnectHandler.h"

#include "core/connection/ConnectionErrors.h"

#include <thread>

std::shared_ptr<LoggedInResult> ReconnectHandler::handleRequest(const ReconnectRequest& request,
                                                                platform::Error* error) {
    platform::Error last;
    for (int attempt = 0; attempt < loginSettings->reconnectionTries; ++attempt) {
        // The pause comes only between tries: three tries mean at most two pauses.
        if (attempt > 0) {
            std::this_thread::sleep_for(loginSettings->reconnectionPause);
        }
        auto login = std::make_shared<LoginWithTokenRequest>();
        login->sessionToken = request.sessionToken;
        login->pushToken = request.pushToken;
        login->deviceIdentifier = request.deviceIdentifier;
        login->locale = request.locale;
        login->timezone = request.timezone;
        // Cleared so that an earlier failure cannot make a later success look failed.
        last = platform::Error();
        auto result =
            std::dynamic_pointer_cast<LoggedInResult>(executor->dispatchBase(login, &last));
        if (result && !last.isSet()) {
            return result;
        }
    }
    // Covers a try count of zero and a null result without an error.
    if (!last.isSet()) {
        last = requestError(RequestError::InternalFailure, "no reconnection was tried");
    }
    platform::setError(error, std::move(last));
    return nullptr;
}
