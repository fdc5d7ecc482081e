#pragma once

// The user's side of a conference invitation: inviting members into a conference,
// and answering an invitation received by declining it or putting it off.

#include "core/connection/requests/RequestBuilder.h"
#include "core/connection/requests/TimerServicing.h"
#include "core/connection/sessions/MediaSessionStore.h"
#include "core/connection/sessions/Session.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "core/handlers/OneWayHandler.h"
#include "core/model/ContactInvitation.h"
#include "core/model/ShortProfile.h"
#include "core/repositories/ConferenceActivityRepository.h"
#include "core/requests/ConferenceRequests.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "platform/error/Error.h"

#include <memory>

class Invitation;

// Invites members into the conference on the main session. One-way for its caller,
// it still waits for the typed answer: each invitation the server made rings in the
// conference (unless the conference holds that person already) and is listed by
// the conference's activity. Both change on the main thread.
class InviteUserHandler final : public OneWayHandler<InviteUserRequest> {
  public:
    static void declareInjections(platform::di::Injections<InviteUserHandler>& in) {
        in.inherit<OneWayHandler<InviteUserRequest>>();
        in.property("timerService", &InviteUserHandler::timerService);
        in.property("conferenceActivityRepository",
                    &InviteUserHandler::conferenceActivityRepository);
        in.factory("shortProfileFactory", &InviteUserHandler::shortProfileFactory);
        in.factory("contactInvitationFactory", &InviteUserHandler::contactInvitationFactory);
    }

    std::shared_ptr<TimerServicing> timerService;
    std::shared_ptr<ConferenceActivityRepository> conferenceActivityRepository;
    platform::di::Factory<ShortProfile> shortProfileFactory;
    platform::di::Factory<ContactInvitation> contactInvitationFactory;

  protected:
    void handleOnSession(Session& session, const InviteUserRequest& request,
                         platform::Error* error) override;
};

// The base of the two answers to an invitation: each goes to the conference's
// manager on a one-shot connection of its own, registered nowhere, named by the
// invitation (the host and port the server gave are checked before any connect).
template <typename Request>
class InvitationAnswerHandler : public OneWayHandler<Request, HandlerSession::OwnChoice> {
  public:
    using Base = OneWayHandler<Request, HandlerSession::OwnChoice>;

    static void declareInjections(platform::di::Injections<InvitationAnswerHandler>& in) {
        in.template inherit<Base>();
        in.property("mediaSessionStore", &InvitationAnswerHandler::mediaSessionStore);
        in.property("userSessionHolder", &InvitationAnswerHandler::userSessionHolder);
    }

    std::shared_ptr<MediaSessionStore> mediaSessionStore;
    std::shared_ptr<UserSessionHolder> userSessionHolder;

  protected:
    void handleRequest(const Request& request, platform::Error* error) override;
    // The answer's own request (the conference, its token and the local user), made
    // when it is sent, since it takes the next message id.
    virtual RequestBuilder::Request answerFor(const Invitation& invitation,
                                              const RequestBuilder::Bytes& userId) const = 0;
    // After the manager's acknowledgement.
    virtual void answered(const Invitation& /*invitation*/, platform::Error* /*error*/) {}
};

// Declines the invitation; once the manager has acknowledged it, the main session
// is told (30101). When that session cannot be had, the decline fails although the
// manager has it.
class DeclineInvitationHandler final : public InvitationAnswerHandler<DeclineInvitationRequest> {
  protected:
    RequestBuilder::Request answerFor(const Invitation& invitation,
                                      const RequestBuilder::Bytes& userId) const override;
    void answered(const Invitation& invitation, platform::Error* error) override;
};

// Puts the invitation off.
class LaterInvitationHandler final : public InvitationAnswerHandler<LaterInvitationRequest> {
  protected:
    RequestBuilder::Request answerFor(const Invitation& invitation,
                                      const RequestBuilder::Bytes& userId) const override;
};
