#pragma once

#include "core/connection/requests/RequestExecutor.h"
#include "core/connection/sessions/MediaSessionStore.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "core/handlers/ConferenceMembershipLock.h"
#include "core/handlers/OneWayHandler.h"
#include "core/handlers/TwoWayHandler.h"
#include "core/model/Conference.h"
#include "core/repositories/ConferenceActivityRepository.h"
#include "core/repositories/ConferenceRepository.h"
#include "core/repositories/ProfileRepository.h"
#include "core/requests/ConferenceRequests.h"
#include "core/requests/ConferenceResults.h"
#include "platform/di/Injections.h"
#include "platform/error/Error.h"

#include <memory>

// Leaves one conference. The conference's manager is told (13002) when
// `disconnectSession` and a media session is registered for it; whatever that
// gives, the media stop, the media session ends, the conference leaves its
// repository and its activity goes back to live (0), or to joined elsewhere (3)
// when the server moved the user. A failed leave request is reported after that
// clean-up: a silent conference is never left behind.
class LeaveConferenceHandler final
    : public OneWayHandler<LeaveConferenceRequest, HandlerSession::OwnChoice> {
  public:
    using Base = OneWayHandler<LeaveConferenceRequest, HandlerSession::OwnChoice>;

    static void declareInjections(platform::di::Injections<LeaveConferenceHandler>& in) {
        in.inherit<Base>();
        in.property("mediaSessionStore", &LeaveConferenceHandler::mediaSessionStore);
        in.property("sessionHolder", &LeaveConferenceHandler::sessionHolder);
        in.property("conferenceRepository", &LeaveConferenceHandler::conferenceRepository);
        in.property("activityRepository", &LeaveConferenceHandler::activityRepository);
        in.property("membershipLock", &LeaveConferenceHandler::membershipLock);
    }

    std::shared_ptr<MediaSessionStore> mediaSessionStore;
    std::shared_ptr<UserSessionHolder> sessionHolder;
    std::shared_ptr<ConferenceRepository> conferenceRepository;
    std::shared_ptr<ConferenceActivityRepository> activityRepository;
    std::shared_ptr<ConferenceMembershipLock> membershipLock;

  protected:
    void handleRequest(const LeaveConferenceRequest& request, platform::Error* error) override;

  private:
    void doLeave(Session& session, const LeaveConferenceRequest& request, platform::Error* error);
};

// Leaves the conference whose audio session is started, if any: the demonstration
// conference with its own leave, any other with LeaveConferenceRequest.
class LeaveActiveConferenceHandler final
    : public OneWayHandler<LeaveActiveConferenceRequest, HandlerSession::OwnChoice> {
  public:
    using Base = OneWayHandler<LeaveActiveConferenceRequest, HandlerSession::OwnChoice>;

    static void declareInjections(platform::di::Injections<LeaveActiveConferenceHandler>& in) {
        in.inherit<Base>();
        in.property("executor", &LeaveActiveConferenceHandler::executor);
        in.property("conferenceRepository", &LeaveActiveConferenceHandler::conferenceRepository);
        in.property("membershipLock", &LeaveActiveConferenceHandler::membershipLock);
    }

    std::shared_ptr<RequestExecutor> executor;
    std::shared_ptr<ConferenceRepository> conferenceRepository;
    std::shared_ptr<ConferenceMembershipLock> membershipLock;

  protected:
    void handleRequest(const LeaveActiveConferenceRequest& request,
                       platform::Error* error) override;
};

// Leaves the active conference and joins the one of a live activity: the
// conference is found in its repository, or made from the activity and stored, and
// the activity's people are added as pending participants first.
class SwitchToConferenceHandler final
    : public TwoWayHandler<SwitchToConferenceRequest, ConferenceResult, HandlerSession::OwnChoice> {
  public:
    using Base =
        TwoWayHandler<SwitchToConferenceRequest, ConferenceResult, HandlerSession::OwnChoice>;

    static void declareInjections(platform::di::Injections<SwitchToConferenceHandler>& in) {
        in.inherit<Base>();
        in.property("executor", &SwitchToConferenceHandler::executor);
        in.property("conferenceRepository", &SwitchToConferenceHandler::conferenceRepository);
        in.property("membershipLock", &SwitchToConferenceHandler::membershipLock);
        in.factory("conferenceFactory", &SwitchToConferenceHandler::conferenceFactory);
    }

    std::shared_ptr<RequestExecutor> executor;
    std::shared_ptr<ConferenceRepository> conferenceRepository;
    std::shared_ptr<ConferenceMembershipLock> membershipLock;
    platform::di::Factory<Conference> conferenceFactory;

  protected:
    std::shared_ptr<ConferenceResult> handleRequest(const SwitchToConferenceRequest& request,
                                                    platform::Error* error) override;
};
