#pragma once

#include "core/connection/ConnectionErrors.h"
#include "core/connection/sessions/MediaSessionStore.h"
#include "core/connection/sessions/Session.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "core/handlers/OneWayHandler.h"
#include "core/model/Conference.h"
#include "core/requests/ConferenceRequests.h"
#include "platform/di/Injections.h"
#include "platform/error/Error.h"

#include <memory>

// The base of the handlers that carry what one participant says to another (session
// descriptions, whispers) to the conference's manager, on the conference's media
// session. A conference whose media session is gone, or was never registered, fails
// with "Connection" 0 (NotConnected): nothing was sent, and the caller must not take
// it for done.
template <typename Request>
class PeerSignallingHandler : public OneWayHandler<Request, HandlerSession::OwnChoice> {
  public:
    using Base = OneWayHandler<Request, HandlerSession::OwnChoice>;

    static void declareInjections(platform::di::Injections<PeerSignallingHandler>& in) {
        in.template inherit<Base>();
        in.property("mediaSessionStore", &PeerSignallingHandler::mediaSessionStore);
        in.property("sessionHolder", &PeerSignallingHandler::sessionHolder);
    }

    std::shared_ptr<MediaSessionStore> mediaSessionStore;
    std::shared_ptr<UserSessionHolder> sessionHolder;

  protected:
    // The conference's media session; none with `error` set.
    std::unique_ptr<Session> openConferenceSession(const Conference& conference,
                                                   platform::Error* error) {
        const OptionalGuid& conferenceId = conference.confId();
        std::unique_ptr<Session> session;
        if (conferenceId && mediaSessionStore->isMediaSessionRegistered(*conferenceId)) {
            session = mediaSessionStore->openMediaSession(*conferenceId);
        }
        if (!session) {
            platform::setError(error,
                               platform::Error(ConnectionErrorDomain, ConnectionError::NotConnected,
                                               "The conference's connection is not up"));
        }
        return session;
    }
};

// Sends the offers the local user made for other participants, in one request.
class CreateConferenceOffersHandler final
    : public PeerSignallingHandler<CreateConferenceOffersRequest> {
  protected:
    void handleRequest(const CreateConferenceOffersRequest& request,
                       platform::Error* error) override;

  private:
    void doCreateOffers(Session& session, const CreateConferenceOffersRequest& request,
                        platform::Error* error);
};

// Sends the local user's answer to one participant's offer.
class CreateConferenceAnswerHandler final
    : public PeerSignallingHandler<CreateConferenceAnswerRequest> {
  protected:
    void handleRequest(const CreateConferenceAnswerRequest& request,
                       platform::Error* error) override;

  private:
    void doCreateAnswer(Session& session, const CreateConferenceAnswerRequest& request,
                        platform::Error* error);
};
