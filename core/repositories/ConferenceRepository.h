#pragma once

#include "core/model/Conference.h"
#include "core/repositories/BaseRepository.h"

#include <memory>
#include <string>

// The conferences the client knows, under their identifiers: a local cache that
// loads nothing. Conferences enter it from the handlers that create, join and load
// and from the invitation push; they leave it through the leave handler and the
// conference-destroyed push; log-out empties it.
class ConferenceRepository final : public LocalRepository {
  public:
    std::string description() const override { return "<ConferenceRepository>"; }

    // The conference of that identifier (the text of its id, or "DemoConf"); none
    // when absent.
    std::shared_ptr<Conference> conferenceWithId(const KTIdentifierValue& identifier) {
        return std::dynamic_pointer_cast<Conference>(objectWithId(identifier));
    }
};
