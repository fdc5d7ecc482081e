#pragma once

#include "core/repositories/ProfileRepository.h"
#include "core/services/MessagingService.h"
#include "platform/di/Injections.h"
#include "toolkit/KTAsyncRequestDelegate.h"
#include "toolkit/KTCacheConnector.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class Email;
class Phone;
class UserProfile;

// What screens and handlers call to read the own profile and to ask for its
// changes. The first read loads the profile; the changes reach it only once the
// server has accepted them (their handlers, or the server's pushes).
class ProfileService : public MessagingService {
  public:
    static void declareInjections(platform::di::Injections<ProfileService>& in) {
        in.inherit<MessagingService>();
        in.property("profileRepository", &ProfileService::profileRepository);
    }

    // Every cached profile when loaded; otherwise none, and `delegate` later hears
    // the OwnProfileLoadedResult (type "LoadOwnProfile") or the failure.
    std::optional<KTCacheConnector::Objects> loadProfile(
        const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    std::optional<KTCacheConnector::Objects> loadAsyncProfile(
        const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // Starts the load early.
    void preloadData() override;
    // The own profile when loaded; none until then (the first call starts the load).
    std::shared_ptr<UserProfile> getOwnProfile();
    KTCacheConnector::Object profileWithId(const std::string& identifier);

    void changePresence(std::int32_t presence,
                        const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // The delegate receives a GuidResult with the new photo id.
    KTRequestIdentifier changeAvatar(const std::string& avatar,
                                     const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    void addEmail(const std::string& email, const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    void removeEmail(const std::shared_ptr<Email>& email,
                     const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    void setEmailAsDefault(const std::shared_ptr<Email>& email,
                           const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    void resendValidationEmail(const std::string& email,
                               const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // The delegate receives a PhoneResult.
    void addPhone(const std::string& phone, const std::string& countryCode,
                  const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    void removePhone(const std::shared_ptr<Phone>& phone,
                     const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    void setPhoneAsDefault(const std::shared_ptr<Phone>& phone,
                           const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    void validatePhone(const std::shared_ptr<Phone>& phone, const std::string& code,
                       const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    void resendValidateSms(const std::string& phone,
                           const std::weak_ptr<KTAsyncRequestDelegate>& delegate);

    std::shared_ptr<ProfileRepository> profileRepository;
};
