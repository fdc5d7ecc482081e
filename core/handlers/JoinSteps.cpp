/*
 * Supplies the stages of a join that come before the server's answer is applied: leaving the old
 * conference, starting the media with an offer, and getting a session on the conference's
 * registration. The media must start before the offer is made from them. `abandon` undoes both the
 * media and the registration.
 */
#include "core/handlers/JoinSteps.h"

#include "core/connection/ConnectionErrors.h"
#include "core/handlers/HandlerErrors.h"
#include "core/model/Conference.h"
#include "core/requests/ConferenceRequests.h"
#include "platform/log/Log.h"

#include <string>

namespace join_steps {

void leaveActiveConference(RequestExecutor& executor, platform::Error* error) {
    executor.dispatchOneWay(std::make_shared<LeaveActiveConferenceRequest>(), error);
}

std::optional<SdpMessage> startMediaWithMasterOffer(Conference& conference, const KTGUID& userId,
                                                    std::string_view logTag,
                                                    platform::Error* error) {
    conference.initCoreMediaWithUserId(userId);
    std::optional<SdpMessage> offer = conference.createOfferForServerWithUserId(userId.string());
    if (!offer) {
        // Only the media need undoing, since no registration is made before the offer exists.
        conference.stopMediaSession();
        platform::log::error(logTag, "Error while creating server offer");
        platform::setError(error, joinNoMasterOfferError());
    }
    return offer;
}

std::unique_ptr<Session> openMediaSession(MediaSessionStore& store, const Conference& conference,
                                          platform::Error* error) {
    const KTGUID& conferenceId = *conference.confId();
    // Three cases: a registration that opens is reused as it is; one that does not open is ended
    // first and then registered again; with none, registration follows directly.
    if (store.isMediaSessionRegistered(conferenceId)) {
        if (auto session = store.openMediaSession(conferenceId)) {
            return session;
        }
        store.endMediaSession(conferenceId);
    }
    store.registerMediaSession(conference.managerHost(), conference.managerPort(),
                               conferenceId.string(), error);
    if (error && error->isSet()) {
        return nullptr;
    }
    // The registration can end between the call above and this check, even though registering
    // reported no error.
    if (!store.isMediaSessionRegistered(conferenceId)) {
        platform::setError(error,
                           platform::Error(ConnectionErrorDomain, ConnectionError::NotConnected,
                                           "The conference's connection was ended"));
        return nullptr;
    }
    // On null the registration still stands; joinOnMediaSession sees the error and ends it through
    // `abandon`.
    auto session = store.openMediaSession(conferenceId);
    if (!session) {
        platform::setError(error,
                           platform::Error(ConnectionErrorDomain, ConnectionError::NotConnected,
                                           "The conference's connection is not up"));
    }
    return session;
}

void abandon(MediaSessionStore& store, Conference& conference) {
    conference.stopMediaSession();
    // A conference without an id cannot have a registration to end, so stopping the sound is
    // enough.
    if (const OptionalGuid& conferenceId = conference.confId()) {
        store.endMediaSession(*conferenceId);
    }
}

}  // namespace join_steps
