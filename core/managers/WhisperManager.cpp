/*
 * Applies whisper pushes to the users of cached conferences and to the stored invitations. Each
 * push names a conference and a user by wire id; getConferenceUser resolves the pair, and a push
 * that does not resolve changes nothing. An invitation is looked up by an identifier formed from
 * its conference and its inviter, which is how a later left push finds it.
 */
#include "core/managers/WhisperManager.h"

#include "core/model/ShortProfile.h"

void WhisperManager::declarePushHandlers() {
    handles(&WhisperManager::handleOMWhisperInvitationReceivedPushUp);
    handles(&WhisperManager::handleOMWhisperAcceptedPushUp);
    handles(&WhisperManager::handleOMWhisperDeclinedPushUp);
    handles(&WhisperManager::handleOMWhisperLeftPushUp);
}

std::shared_ptr<Conference> WhisperManager::conferenceOf(const std::string& conferenceId) {
    OptionalGuid id = guidFromWire(conferenceId);
    return id ? conferenceRepository->conferenceWithId(id->string()) : nullptr;
}

std::shared_ptr<ConferenceUser> WhisperManager::getConferenceUser(const std::string& conferenceId,
                                                                  const std::string& userId) {
    std::shared_ptr<Conference> conference = conferenceOf(conferenceId);
    OptionalGuid user = guidFromWire(userId);
    // Both parts have to resolve before the user is looked up: the conference pointer may be null
    // and the user id may be empty.
    return conference && user ? conference->userWithId(*user) : nullptr;
}

std::shared_ptr<WhisperInvitation> WhisperManager::getWhisperInvitation(
    const std::string& conferenceId, const std::string& userId) {
    std::shared_ptr<Conference> conference = conferenceOf(conferenceId);
    // This call finds the conference a second time, but the conference itself is needed here as
    // well, since the identifier is built from both objects.
    std::shared_ptr<ConferenceUser> inviter = getConferenceUser(conferenceId, userId);
    if (!conference || !inviter) {
        return nullptr;
    }
    return whisperInvitationRepository->whisperInvitationWithId(
        WhisperInvitation::identifierFor(*conference, *inviter));
}

void WhisperManager::handleOMWhisperInvitationReceivedPushUp(
    const OMWhisperInvitationReceivedPushUp& push) {
    std::shared_ptr<Conference> conference = conferenceOf(push.conferenceId());
    std::shared_ptr<ConferenceUser> inviter =
        getConferenceUser(push.conferenceId(), push.inviterId());
    if (!conference || !inviter) {
        return;
    }
    auto invitation = whisperInvitationFactory();
    // Set the conference and the inviter before the add, since the identifier that
    // getWhisperInvitation searches by is formed from these two.
    invitation->setConference(conference);
    invitation->setInviter(inviter);
    whisperInvitationRepository->addObject(invitation);
}

void WhisperManager::handleOMWhisperAcceptedPushUp(const OMWhisperAcceptedPushUp& push) {
    if (auto guest = getConferenceUser(push.conferenceId(), push.guestId())) {
        // Only the status changes here; the whispering flag stays as it was, whereas a decline
        // also clears it.
        guest->setWhisperStatus(WhisperUserStatus::kAccepted);
    }
}

void WhisperManager::handleOMWhisperDeclinedPushUp(const OMWhisperDeclinedPushUp& push) {
    if (auto guest = getConferenceUser(push.conferenceId(), push.guestId())) {
        guest->setIsWhispering(false);
        guest->setWhisperStatus(WhisperUserStatus::kDeclined);
    }
}

void WhisperManager::handleOMWhisperLeftPushUp(const OMWhisperLeftPushUp& push) {
    auto user = getConferenceUser(push.conferenceId(), push.userId());
    if (!user) {
        return;
    }
    // One push covers two cases. A user marked as whispering loses the flag and gets the left
    // status. For a user who is not, the id is tried as that of an inviter, and the invitation
    // found is cancelled. The flag is tested first, so an invitation still stored for a whispering
    // user is not touched.
    if (user->isWhispering()) {
        user->setIsWhispering(false);
        user->setWhisperStatus(WhisperUserStatus::kLeft);
    } else if (auto invitation = getWhisperInvitation(push.conferenceId(), push.userId())) {
        invitation->cancel();
    }
}
