#pragma once

#include "core/connection/sessions/Session.h"
#include "core/handlers/ModelChange.h"
#include "core/handlers/OneWayHandler.h"
#include "core/model/UserProfile.h"
#include "core/services/ProfileService.h"
#include "platform/di/Injections.h"
#include "platform/error/Error.h"
#include "requests/Request.pb.h"

#include <functional>
#include <memory>

// Applies `change` to the own profile, when it is loaded, on the main thread where
// screens read its lists; the change lands before the caller hears of success.
inline void changeOwnProfile(ProfileService* service, std::function<void(UserProfile&)> change) {
    std::shared_ptr<UserProfile> profile = service ? service->getOwnProfile() : nullptr;
    if (!profile || !change) {
        return;
    }
    postModelChange([profile, change = std::move(change)] { change(*profile); });
}

// The shape of the one-way handlers that edit the own profile's lists: send the
// request on the main session, and only once the server has acknowledged it make
// the same change to the own profile. A failure leaves the profile as it was, and
// so does a success before the own profile has been loaded.
template <typename Request>
class OwnProfileChangeHandler : public OneWayHandler<Request> {
  public:
    static void declareInjections(platform::di::Injections<OwnProfileChangeHandler>& in) {
        in.template inherit<OneWayHandler<Request>>();
        in.property("profileService", &OwnProfileChangeHandler::profileService);
    }

    std::shared_ptr<ProfileService> profileService;

  protected:
    using ProfileChange = std::function<void(UserProfile&)>;

    virtual std::shared_ptr<const OMRequest> protocolRequest(const Request& request) const = 0;
    virtual ProfileChange localChange(const Request& request) const = 0;

    void handleOnSession(Session& session, const Request& request, platform::Error* error) final {
        platform::Error slot;
        session.request(*protocolRequest(request), &slot);
        if (slot.isSet()) {
            platform::setError(error, std::move(slot));
            return;
        }
        changeOwnProfile(profileService.get(), localChange(request));
    }
};
