/*
 * Translates the wanted presence into the protocol's status number and sends it in one request.
 * The builder is also given the timer service by reference, so `timerService` must be injected
 * before the handler runs.
 */
#include "core/handlers/UpdatePresenceHandler.h"

#include "core/connection/requests/RequestBuilder.h"
#include "core/model/PresenceType.h"

void UpdatePresenceHandler::handleOnSession(Session& session, const UpdatePresenceRequest& request,
                                            platform::Error* error) {
    doUpdate(session, request, error);
}

void UpdatePresenceHandler::doUpdate(Session& session, const UpdatePresenceRequest& request,
                                     platform::Error* error) {
    const std::int32_t status = PresenceType::toPresenceStatus(request.wantedPresence);
    session.request(*RequestBuilder::updatePresence(status, *timerService), error);
}
