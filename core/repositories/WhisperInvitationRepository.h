#pragma once

#include "core/model/WhisperInvitation.h"
#include "core/repositories/BaseRepository.h"

#include <memory>
#include <string>

// The whisper invitations the user has not answered yet, under their identifiers:
// a local cache that loads nothing. A second invitation from the same participant
// in the same conference is kept out while the first is there; a withdrawn one
// stays, marked cancelled. Emptied when the main connection closes.
class WhisperInvitationRepository final : public LocalRepository {
  public:
    std::string description() const override { return "<WhisperInvitationRepository>"; }

    // None when absent.
    std::shared_ptr<WhisperInvitation> whisperInvitationWithId(
        const KTIdentifierValue& identifier) {
        return std::dynamic_pointer_cast<WhisperInvitation>(objectWithId(identifier));
    }
};
