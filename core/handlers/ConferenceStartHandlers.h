#pragma once

// The handlers that put the user into a conference not yet on the screen: a new one
// with members, "meet now", the conference of a scheduled meet, and an accepted
// invitation. Each ends in the join, dispatched on its own thread through the
// handler's executor.

#include "core/connection/requests/RequestExecutor.h"
#include "core/connection/requests/TimerServicing.h"
#include "core/handlers/TwoWayHandler.h"
#include "core/managers/BadgeManager.h"
#include "core/model/ActiveConferenceActivity.h"
#include "core/model/Conference.h"
#include "core/model/ContactInvitation.h"
#include "core/model/Meeting.h"
#include "core/model/ShortProfile.h"
#include "core/repositories/ConferenceActivityRepository.h"
#include "core/repositories/ConferenceRepository.h"
#include "core/requests/ConferenceRequests.h"
#include "core/requests/ConferenceResults.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "platform/error/Error.h"
#include "responses/Response.om.h"

#include <memory>
#include <string>
#include <vector>

// What the three handlers that create a conference share: the meeting made first,
// the conference and its activity made from the server's answer, the join, the
// live-conference badge.
//
// The conference and its activity are made complete before either is shared: the
// activity lists the invited people from the answer itself, never by reading the
// conference's participants, which change on the main thread once it is filed.
template <typename Request>
class ConferenceStartHandler : public TwoWayHandler<Request, ConferenceResult> {
  public:
    using Base = TwoWayHandler<Request, ConferenceResult>;

    static void declareInjections(platform::di::Injections<ConferenceStartHandler>& in) {
        in.template inherit<Base>();
        in.property("executor", &ConferenceStartHandler::executor);
        in.property("conferenceRepository", &ConferenceStartHandler::conferenceRepository);
        in.property("conferenceActivityRepository",
                    &ConferenceStartHandler::conferenceActivityRepository);
        in.property("badgeManager", &ConferenceStartHandler::badgeManager);
        in.property("timerService", &ConferenceStartHandler::timerService);
        in.factory("conferenceFactory", &ConferenceStartHandler::conferenceFactory);
        in.factory("activityFactory", &ConferenceStartHandler::activityFactory);
        in.factory("shortProfileFactory", &ConferenceStartHandler::shortProfileFactory);
        in.factory("contactInvitationFactory", &ConferenceStartHandler::contactInvitationFactory);
    }

    std::shared_ptr<RequestExecutor> executor;
    std::shared_ptr<ConferenceRepository> conferenceRepository;
    std::shared_ptr<ConferenceActivityRepository> conferenceActivityRepository;
    std::shared_ptr<BadgeManager> badgeManager;
    std::shared_ptr<TimerServicing> timerService;
    platform::di::Factory<Conference> conferenceFactory;
    platform::di::Factory<ActiveConferenceActivity> activityFactory;
    platform::di::Factory<ShortProfile> shortProfileFactory;
    platform::di::Factory<ContactInvitation> contactInvitationFactory;

    // The meeting the before-step created (create and meet now).
    std::shared_ptr<Meeting> meeting;

  protected:
    struct Started {
        std::shared_ptr<Conference> conference;
        std::shared_ptr<ActiveConferenceActivity> activity;
    };

    // Creates the meeting of these members and addresses through the executor, on
    // this thread, and keeps it.
    void createMeeting(const std::vector<std::string>& contactIds,
                       const std::vector<std::string>& contactEmails, platform::Error* error);
    // The conference of the answer and its activity, neither shared yet; with
    // `withPendingGuests` the answer's invited people ring in the conference and are
    // listed by the activity.
    Started startedFrom(const OMConferenceCreatedResponse& answer, bool withPendingGuests);
    // Joins the conference through the executor, on this thread.
    bool join(const std::shared_ptr<Conference>& conference, platform::Error* error);
    // The live-conference badge goes up by one (on the main thread).
    void raiseLiveBadge();
    static std::shared_ptr<ConferenceResult> resultWith(std::shared_ptr<Conference> conference);

  private:
    // The countdown of an invitation on the local clock; 0 when it carries none.
    std::int64_t localCountDown(const OMInvitation& invitation) const;
};

// A new conference of members: a meeting of the guests first, the conference for
// that meeting, the join, then the guests invited. A failed invitation leaves the
// joined conference before the failure is told; the badge goes up after the
// invitation.
class CreateConferenceHandler final : public ConferenceStartHandler<CreateConferenceRequest> {
  protected:
    void before(const CreateConferenceRequest& request, platform::Error* error) override;
    std::shared_ptr<ConferenceResult> handleOnSession(Session& session,
                                                      const CreateConferenceRequest& request,
                                                      platform::Error* error) override;

  private:
    std::shared_ptr<const OMConferenceCreatedResponse> doCreate(
        Session& session, const CreateConferenceRequest& request, platform::Error* error);
};

// "Meet now" with members, addresses and a message: the server invites them itself,
// and its answer lists them as pending guests. The badge goes up before the join,
// and stays with the conference and its activity when the join fails.
class CreateMeetNowHandler final : public ConferenceStartHandler<CreateMeetNowRequest> {
  protected:
    void before(const CreateMeetNowRequest& request, platform::Error* error) override;
    std::shared_ptr<ConferenceResult> handleOnSession(Session& session,
                                                      const CreateMeetNowRequest& request,
                                                      platform::Error* error) override;

  private:
    std::shared_ptr<const OMConferenceCreatedResponse> doCreateMeetNow(
        Session& session, const CreateMeetNowRequest& request, platform::Error* error);
};

// The conference of a scheduled meet. Its activity is filed only once the join has
// succeeded, already on the air here, and the badge goes up then.
class CreateConferenceFromMeetHandler final
    : public ConferenceStartHandler<CreateConferenceFromMeetRequest> {
  protected:
    std::shared_ptr<ConferenceResult> handleOnSession(
        Session& session, const CreateConferenceFromMeetRequest& request,
        platform::Error* error) override;

  private:
    std::shared_ptr<const OMConferenceCreatedResponse> doCreate(
        Session& session, const CreateConferenceFromMeetRequest& request, platform::Error* error);
};

// Joins the conference of a received invitation, which the activity manager filed
// when the invitation came. An invitation whose conference is no longer held fails
// at once: the join would first leave the conference the user is in.
class AcceptInvitationHandler final
    : public TwoWayHandler<AcceptInvitationRequest, ConferenceResult, HandlerSession::OwnChoice> {
  public:
    using Base =
        TwoWayHandler<AcceptInvitationRequest, ConferenceResult, HandlerSession::OwnChoice>;

    static void declareInjections(platform::di::Injections<AcceptInvitationHandler>& in) {
        in.inherit<Base>();
        in.property("executor", &AcceptInvitationHandler::executor);
        in.property("conferenceRepository", &AcceptInvitationHandler::conferenceRepository);
    }

    std::shared_ptr<RequestExecutor> executor;
    std::shared_ptr<ConferenceRepository> conferenceRepository;

  protected:
    std::shared_ptr<ConferenceResult> handleRequest(const AcceptInvitationRequest& request,
                                                    platform::Error* error) override;
};
