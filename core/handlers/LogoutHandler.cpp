/*
 * Ends the current session, optionally after telling the server that the user is offline.
 */
#include "core/handlers/LogoutHandler.h"

#include "core/connection/events/UserLogoutMonitorEvent.h"
#include "core/connection/requests/RequestBuilder.h"
#include "core/model/PresenceType.h"

namespace {

constexpr std::int32_t kOffline = 0;

}  // namespace

void LogoutHandler::handleRequest(const LogoutRequest& request, platform::Error* error) {
    if (!request.needUpdate) {
        // On this path no event is published and no error is set.
        sessionStore->endSession();
        return;
    }
    platform::Error failure;
    // Without a current session the update is skipped and failure stays unset, so the event is
    // still published. The session handle lives only for this if statement and is gone before
    // endSession runs.
    if (std::unique_ptr<Session> session = sessionStore->getCurrentSession()) {
        doUpdate(*session, &failure);
    }
    sessionStore->endSession();
    if (failure.isSet()) {
        platform::setError(error, std::move(failure));
        return;
    }
    eventBus->publishEvent(std::make_shared<const UserLogoutMonitorEvent>());
}

void LogoutHandler::doUpdate(Session& session, platform::Error* error) {
    session.request(
        *RequestBuilder::updatePresence(PresenceType::toPresenceStatus(kOffline), *serverClock),
        error);
}
