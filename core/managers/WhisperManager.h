#pragma once

#include "core/managers/FlushingManager.h"
#include "core/model/WhisperInvitation.h"
#include "core/repositories/ConferenceRepository.h"
#include "core/repositories/WhisperInvitationRepository.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "pushes/PushUp.om.h"

#include <memory>
#include <string>

// Applies the whisper pushes of a running conference to its participants and to
// the pending whisper invitations; empties the invitations when the main
// connection closes. Pushes about a conference or a participant the client does
// not hold are dropped.
class WhisperManager final : public FlushingManager {
  public:
    static void declareInjections(platform::di::Injections<WhisperManager>& in) {
        in.inherit<BaseManager>();
        in.property("whisperInvitationRepository", &WhisperManager::whisperInvitationRepository);
        in.property("conferenceRepository", &WhisperManager::conferenceRepository);
        in.factory("whisperInvitationFactory", &WhisperManager::whisperInvitationFactory);
    }

    // A participant asks the user to whisper: a pending invitation.
    void handleOMWhisperInvitationReceivedPushUp(const OMWhisperInvitationReceivedPushUp& push);
    // The user's invitation was accepted (status 1) or declined (2, no longer whispering).
    void handleOMWhisperAcceptedPushUp(const OMWhisperAcceptedPushUp& push);
    void handleOMWhisperDeclinedPushUp(const OMWhisperDeclinedPushUp& push);
    // The participant left the whisper (status 3), or withdrew its pending invitation.
    void handleOMWhisperLeftPushUp(const OMWhisperLeftPushUp& push);

    // Ids as the pushes carry them (16 wire bytes). None when the conference or the
    // participant is missing.
    std::shared_ptr<ConferenceUser> getConferenceUser(const std::string& conferenceId,
                                                      const std::string& userId);
    std::shared_ptr<WhisperInvitation> getWhisperInvitation(const std::string& conferenceId,
                                                            const std::string& userId);

    std::shared_ptr<WhisperInvitationRepository> whisperInvitationRepository;
    std::shared_ptr<ConferenceRepository> conferenceRepository;
    platform::di::Factory<WhisperInvitation> whisperInvitationFactory;

  protected:
    void declarePushHandlers() override;
    std::vector<std::shared_ptr<KTCacheConnector>> flushedRepositories() const override {
        return {whisperInvitationRepository};
    }

  private:
    std::shared_ptr<Conference> conferenceOf(const std::string& conferenceId);
};
