#pragma once

// The user's side of a whisper, a private conversation of two participants inside a
// conference, on the conference's media session: inviting, accepting, declining
// and leaving. Each changes the participants' whisper flags (on the main thread)
// and the received invitations only once the manager has acknowledged it; with no
// media session they fail with "Connection" 0 and change nothing, but for the
// decline, whose invitation goes whatever the outcome.

#include "core/handlers/PeerOfferHandlers.h"
#include "core/model/ConferenceUser.h"
#include "core/model/WhisperInvitation.h"
#include "core/repositories/WhisperInvitationRepository.h"
#include "core/requests/ConferenceRequests.h"
#include "platform/di/Injections.h"
#include "platform/error/Error.h"
#include "toolkit/KTGUID.h"

#include <memory>
#include <optional>
#include <string>

// The base of the four: each sends one request on the conference's session and acts
// on the outcome.
template <typename Request>
class WhisperHandler : public PeerSignallingHandler<Request> {
  protected:
    // Runs `send(session, error)` on the conference's media session; true when the
    // manager acknowledged, else false with `error` set.
    template <typename Send>
    bool acknowledged(const Conference& conference, Send send, platform::Error* error) {
        platform::Error failure;
        if (auto session = this->openConferenceSession(conference, &failure)) {
            send(*session, &failure);
        }
        if (failure.isSet()) {
            platform::setError(error, std::move(failure));
            return false;
        }
        return true;
    }
    // The local user's id in its wire form; empty when nobody is logged in.
    std::string localUserWireId() const {
        const std::optional<KTGUID> userId = this->sessionHolder->userId();
        return userId ? KTGUID::dataWithGUID(*userId) : std::string();
    }
};

// Asks a participant to whisper; the guest is marked whispering.
class InviteWhisperHandler final : public WhisperHandler<InviteWhisperRequest> {
  protected:
    void handleRequest(const InviteWhisperRequest& request, platform::Error* error) override;

  private:
    void doInvite(Session& session, const InviteWhisperRequest& request, platform::Error* error);
};

// Ends the whisper with a participant, who is no longer marked whispering.
class LeaveWhisperHandler final : public WhisperHandler<LeaveWhisperRequest> {
  protected:
    void handleRequest(const LeaveWhisperRequest& request, platform::Error* error) override;

  private:
    void doLeave(Session& session, const LeaveWhisperRequest& request, platform::Error* error);
};

// The base of the two answers to a received whisper invitation, which know the
// repository of those invitations.
template <typename Request>
class WhisperAnswerHandler : public WhisperHandler<Request> {
  public:
    using Base = PeerSignallingHandler<Request>;

    static void declareInjections(platform::di::Injections<WhisperAnswerHandler>& in) {
        in.template inherit<Base>();
        in.property("whisperInvitationRepository",
                    &WhisperAnswerHandler::whisperInvitationRepository);
    }

    std::shared_ptr<WhisperInvitationRepository> whisperInvitationRepository;
};

// Accepts the invitation: the inviter is marked whispering and the invitation goes.
class AcceptWhisperHandler final : public WhisperAnswerHandler<AcceptWhisperRequest> {
  protected:
    void handleRequest(const AcceptWhisperRequest& request, platform::Error* error) override;

  private:
    void doAccept(Session& session, const AcceptWhisperRequest& request, platform::Error* error);
};

// Declines the invitation, which goes whatever the manager says.
class DeclineWhisperHandler final : public WhisperAnswerHandler<DeclineWhisperRequest> {
  protected:
    void handleRequest(const DeclineWhisperRequest& request, platform::Error* error) override;

  private:
    void doDecline(Session& session, const DeclineWhisperRequest& request, platform::Error* error);
};
