#pragma once

#include "core/model/Profile.h"
#include "envelope/ClientCommon.pb.h"
#include "toolkit/KTAsyncRequestDelegate.h"
#include "toolkit/KTGUID.h"

#include <cstdint>
#include <memory>
#include <optional>

// The logged-in user's own profile: the one whose e-mail addresses and phone
// numbers are edited. The request handlers change it once the server has accepted
// a change, always on the main thread, where screens read its lists.
#define NO_USER_PROFILE_PROPERTIES(X)
class UserProfile : public Profile {
    KT_BUSINESS_OBJECT(UserProfile, Profile, NO_USER_PROFILE_PROPERTIES)

  public:
    // Fills `profile`, a new object from the container: presence 1 ("Available"),
    // the logged-in user's id (`userId`, not a field of the message), the message's
    // fields and its lists in message order.
    static std::shared_ptr<UserProfile> fromProtocoleProfile(const OMProfile& message,
                                                             std::shared_ptr<UserProfile> profile,
                                                             std::optional<KTGUID> userId);

    // A server profile, applied in one update batch; user id, login and presence
    // stay as they are.
    void updateProfile(const OMProfile& message);
    // Hands an UpdateProfileRequest of this profile to the executor.
    void sendUpdateRequest(const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    void updatePresence(std::int32_t presence);
    void updateAvatar(std::optional<KTGUID> photoId);

    void addEmail(const std::shared_ptr<Email>& email);
    void addPhone(const std::shared_ptr<Phone>& phone);
    void removeEmail(const std::shared_ptr<Email>& email);
    // When the removed phone was the default, the first validated one becomes it.
    void removePhone(const std::shared_ptr<Phone>& phone);
    // When the entry is listed, every entry loses the flag and the entry gets it;
    // the list's name is reported in any case.
    void setEmailAsDefault(const std::shared_ptr<Email>& email);
    void setPhoneAsDefault(const std::shared_ptr<Phone>& phone);

    bool hasOnlyOneValidatedPhone() const;
    std::shared_ptr<Phone> getOneValidatedPhone() const;

  private:
    void replaceLists(const OMProfile& message);
};
