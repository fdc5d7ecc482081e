#pragma once

#include "core/repositories/BaseRepository.h"
#include "core/requests/ProfileRequests.h"
#include "core/requests/ProfileResults.h"

// The cache of the logged-in user's own profile, under the text of its user id:
// loaded once with LoadOwnProfileRequest, whose result itself reaches the waiting
// callers. Emptied when the main connection closes (UserManager).
class ProfileRepository final
    : public LoadingRepository<LoadOwnProfileRequest, OwnProfileLoadedResult> {
  public:
    std::string description() const override { return "<ProfileRepository>"; }

  protected:
    Objects objectsOfResult(const OwnProfileLoadedResult& result) const override;
};
