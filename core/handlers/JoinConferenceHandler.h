#pragma once

#include "core/connection/requests/RequestExecutor.h"
#include "core/connection/sessions/MediaSessionStore.h"
#include "core/connection/sessions/Session.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "core/handlers/ConferenceMembershipLock.h"
#include "core/handlers/TwoWayHandler.h"
#include "core/repositories/ConferenceActivityRepository.h"
#include "core/repositories/ConferenceRepository.h"
#include "core/requests/ConferenceRequests.h"
#include "core/requests/ConferenceResults.h"
#include "platform/di/Injections.h"
#include "platform/error/Error.h"
#include "responses/Response.om.h"
#include "toolkit/KTEventBus.h"

#include <memory>

class Conference;

// Brings the logged-in user into a conference with sound: leaves the active
// conference, starts the media with the master offer, joins on the conference's
// media session, applies the server's answer, offers a connection to each
// participant already on the air, tells the main session and marks the activity as
// on the air here.
//
// It holds the core's conference lock for its whole run, so joins, leaves and
// switches of one core never overlap. A join that fails after its conference was
// joined leaves it (with an error slot of its own) before it fails; one that fails
// after registering the media session ends that registration; a registration whose
// connection is no longer up is ended and made anew before the join goes on. Every
// failure ends with the audio session stopped.
class JoinConferenceHandler final
    : public TwoWayHandler<JoinConferenceRequest, ConferenceResult, HandlerSession::OwnChoice> {
  public:
    using Base = TwoWayHandler<JoinConferenceRequest, ConferenceResult, HandlerSession::OwnChoice>;

    static void declareInjections(platform::di::Injections<JoinConferenceHandler>& in) {
        in.inherit<Base>();
        in.property("mediaSessionStore", &JoinConferenceHandler::mediaSessionStore);
        in.property("activityRepository", &JoinConferenceHandler::activityRepository);
        in.property("userSessionHolder", &JoinConferenceHandler::userSessionHolder);
        in.property("executor", &JoinConferenceHandler::executor);
        in.property("conferenceRepository", &JoinConferenceHandler::conferenceRepository);
        in.property("membershipLock", &JoinConferenceHandler::membershipLock);
        in.property("eventBus", &JoinConferenceHandler::eventBus);
    }

    std::shared_ptr<MediaSessionStore> mediaSessionStore;
    std::shared_ptr<ConferenceActivityRepository> activityRepository;
    std::shared_ptr<UserSessionHolder> userSessionHolder;
    std::shared_ptr<RequestExecutor> executor;
    std::shared_ptr<ConferenceRepository> conferenceRepository;
    std::shared_ptr<ConferenceMembershipLock> membershipLock;
    std::shared_ptr<KTEventBus> eventBus;

  protected:
    std::shared_ptr<ConferenceResult> handleRequest(const JoinConferenceRequest& request,
                                                    platform::Error* error) override;

  private:
    std::shared_ptr<ConferenceResult> join(const std::shared_ptr<Conference>& conference,
                                           platform::Error* error);
    // As `userId`, the user the join began for: the holder forgets the user when the
    // main connection closes, which may happen while the join waits on the media.
    std::shared_ptr<const OMConferenceJoinedResponse> doJoin(Session& session,
                                                             const Conference& conference,
                                                             const SdpMessage& offer,
                                                             const KTGUID& userId,
                                                             platform::Error* error);
    // Leaves the joined conference with an error slot of its own; true when it went well.
    bool leave(const std::shared_ptr<Conference>& conference, platform::Error* leaveError);
    void markOnAir(const Conference& conference);
};
