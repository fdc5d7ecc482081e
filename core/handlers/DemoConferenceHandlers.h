#pragma once

#include "core/connection/requests/RequestExecutor.h"
#include "core/connection/sessions/MediaSessionStore.h"
#include "core/connection/sessions/Session.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "core/handlers/ConferenceMembershipLock.h"
#include "core/handlers/OneWayHandler.h"
#include "core/handlers/PeerOfferHandlers.h"
#include "core/handlers/TwoWayHandler.h"
#include "core/model/DemoConference.h"
#include "core/model/ShortProfile.h"
#include "core/repositories/ConferenceRepository.h"
#include "core/requests/ConferenceRequests.h"
#include "core/requests/ConferenceResults.h"
#include "platform/di/Injections.h"
#include "platform/error/Error.h"
#include "responses/Response.om.h"

#include <map>
#include <memory>
#include <string>

// The demonstration conference needs no account: it is created on a one-shot
// connection, and its join, offers and leave name the user by the demonstration
// user id (the logged-in user's id, else one drawn once per run) and carry no
// security token.

// Asks the session server for a demonstration conference, files it under
// "DemoConf" and joins it. A demonstration still filed there from before is left
// first: the repository keeps one, and a new one must not inherit its key while
// its media and connection live on.
class CreateDemoConferenceHandler final
    : public TwoWayHandler<CreateDemoConferenceRequest, ConferenceResult,
                           HandlerSession::OwnChoice> {
  public:
    using Base =
        TwoWayHandler<CreateDemoConferenceRequest, ConferenceResult, HandlerSession::OwnChoice>;

    static void declareInjections(platform::di::Injections<CreateDemoConferenceHandler>& in) {
        in.inherit<Base>();
        in.property("executor", &CreateDemoConferenceHandler::executor);
        in.property("conferenceRepository", &CreateDemoConferenceHandler::conferenceRepository);
        in.property("mediaSessionStore", &CreateDemoConferenceHandler::mediaSessionStore);
        in.property("membershipLock", &CreateDemoConferenceHandler::membershipLock);
        in.factory("demoConferenceFactory", &CreateDemoConferenceHandler::demoConferenceFactory);
    }

    std::shared_ptr<RequestExecutor> executor;
    std::shared_ptr<ConferenceRepository> conferenceRepository;
    std::shared_ptr<MediaSessionStore> mediaSessionStore;
    std::shared_ptr<ConferenceMembershipLock> membershipLock;
    platform::di::Factory<DemoConference> demoConferenceFactory;

  protected:
    std::shared_ptr<ConferenceResult> handleRequest(const CreateDemoConferenceRequest& request,
                                                    platform::Error* error) override;

  private:
    std::shared_ptr<const OMDemoConferenceCreatedResponse> doCreate(
        Session& session, const CreateDemoConferenceRequest& request, platform::Error* error);
    // Leaves the demonstration the repository still holds, if any, and makes sure it
    // is gone, whatever its leave gave.
    void dropEarlierDemonstration();
};

// Joins the demonstration conference: the conference join in a reduced form. The
// server's answer to the master offer is applied as it comes, every participant the
// answer lists goes on the air and is offered a connection, and the offers go out
// in one request. Holds the core's conference lock for its whole run. Every failure
// ends with the sound stopped and the media session's registration ended; one after
// the join (the offers refused) leaves the demonstration first.
class JoinDemoConferenceHandler final
    : public TwoWayHandler<JoinDemoConferenceRequest, ConferenceResult, HandlerSession::OwnChoice> {
  public:
    using Base =
        TwoWayHandler<JoinDemoConferenceRequest, ConferenceResult, HandlerSession::OwnChoice>;

    // The demonstration's fixed send quality.
    static constexpr std::int32_t kSendQuality = 1;

    static void declareInjections(platform::di::Injections<JoinDemoConferenceHandler>& in) {
        in.inherit<Base>();
        in.property("mediaSessionStore", &JoinDemoConferenceHandler::mediaSessionStore);
        in.property("userSessionHolder", &JoinDemoConferenceHandler::userSessionHolder);
        in.property("executor", &JoinDemoConferenceHandler::executor);
        in.property("membershipLock", &JoinDemoConferenceHandler::membershipLock);
        in.factory("shortProfileFactory", &JoinDemoConferenceHandler::shortProfileFactory);
    }

    std::shared_ptr<MediaSessionStore> mediaSessionStore;
    std::shared_ptr<UserSessionHolder> userSessionHolder;
    std::shared_ptr<RequestExecutor> executor;
    std::shared_ptr<ConferenceMembershipLock> membershipLock;
    platform::di::Factory<ShortProfile> shortProfileFactory;

  protected:
    std::shared_ptr<ConferenceResult> handleRequest(const JoinDemoConferenceRequest& request,
                                                    platform::Error* error) override;

  private:
    std::shared_ptr<ConferenceResult> join(const std::shared_ptr<DemoConference>& conference,
                                           platform::Error* error);
    std::shared_ptr<const OMDemoConferenceJoinedResponse> doJoin(Session& session,
                                                                 const DemoConference& conference,
                                                                 const KTGUID& userId,
                                                                 const SdpMessage& offer,
                                                                 platform::Error* error);
    // The listed participants on the air, and an offer for each of them.
    std::map<std::string, SdpMessage> takeParticipants(
        DemoConference& conference, const OMDemoConferenceJoinedResponse& joined);
};

// Sends the offers of the demonstration's join to its participants, in one request.
class CreateDemoConferenceOffersHandler final
    : public PeerSignallingHandler<CreateDemoConferenceOffersRequest> {
  protected:
    void handleRequest(const CreateDemoConferenceOffersRequest& request,
                       platform::Error* error) override;
};

// Leaves the demonstration conference: the sound stops before anything is sent; the
// server is told when the demonstration's media session is up; once that is done
// (or there was nothing to tell) the media session ends and the conference leaves
// its repository. A refused leave keeps both and reports the error.
class LeaveDemoConferenceHandler final
    : public OneWayHandler<LeaveDemoConferenceRequest, HandlerSession::OwnChoice> {
  public:
    using Base = OneWayHandler<LeaveDemoConferenceRequest, HandlerSession::OwnChoice>;

    static void declareInjections(platform::di::Injections<LeaveDemoConferenceHandler>& in) {
        in.inherit<Base>();
        in.property("mediaSessionStore", &LeaveDemoConferenceHandler::mediaSessionStore);
        in.property("sessionHolder", &LeaveDemoConferenceHandler::sessionHolder);
        in.property("conferenceRepository", &LeaveDemoConferenceHandler::conferenceRepository);
        in.property("membershipLock", &LeaveDemoConferenceHandler::membershipLock);
    }

    std::shared_ptr<MediaSessionStore> mediaSessionStore;
    std::shared_ptr<UserSessionHolder> sessionHolder;
    std::shared_ptr<ConferenceRepository> conferenceRepository;
    std::shared_ptr<ConferenceMembershipLock> membershipLock;

  protected:
    void handleRequest(const LeaveDemoConferenceRequest& request, platform::Error* error) override;
};
