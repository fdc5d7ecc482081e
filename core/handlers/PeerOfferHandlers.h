#pragma once

#include "core/connection/sessions/MediaSessionStore.h"
#include "core/connection/sessions/Session.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "core/handlers/OneWayHandler.h"
#include "core/requests/ConferenceRequests.h"
#include "platform/di/Injections.h"
#include "platform/error/Error.h"

#include <memory>

// The base of the two handlers that carry session descriptions between
// participants to the conference's manager, on the conference's media session. A
// conference whose media session is gone, or was never registered, fails with
// "Connection" 0 (NotConnected): nothing was sent, and the caller must not take it
// for done.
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
                                                   platform::Error* error);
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
