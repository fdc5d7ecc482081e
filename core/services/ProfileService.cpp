/*
 * Reads the profile through the repository and sends each change to it as a request of its own.
 * The methods fill a new request and queue it on the service's executor, so changes run one at a
 * time in the order they were called. Most are one-way and go straight to the executor; changing
 * the avatar and adding a phone are two-way, with a result for the delegate. Nothing here alters
 * the cached profile; a caller follows the outcome through its delegate.
 */
#include "core/services/ProfileService.h"

#include "core/model/UserProfile.h"
#include "core/requests/ProfileRequests.h"

std::optional<KTCacheConnector::Objects> ProfileService::loadProfile(
    const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    return loadAsyncProfile(delegate);
}

std::optional<KTCacheConnector::Objects> ProfileService::loadAsyncProfile(
    const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    // The repository's answer is passed on unfiltered, so callers get plain cache objects and must
    // cast them to UserProfile themselves.
    return profileRepository->getAllObjects(delegate);
}

void ProfileService::preloadData() {
    // Nobody waits for the answer: the load alone matters.
    loadProfile(std::weak_ptr<KTAsyncRequestDelegate>());
}

std::shared_ptr<UserProfile> ProfileService::getOwnProfile() {
    // This form takes no delegate, so the method answers from what the repository returns now and
    // has no way to announce a later load. The first UserProfile found is taken, whatever else the
    // list holds.
    for (const auto& object : profileRepository->getAllObjects()) {
        if (auto profile = std::dynamic_pointer_cast<UserProfile>(object)) {
            return profile;
        }
    }
    // Reached when the list is empty or holds no UserProfile; callers must expect null.
    return nullptr;
}

KTCacheConnector::Object ProfileService::profileWithId(const std::string& identifier) {
    return profileRepository->objectWithId(identifier);
}

void ProfileService::changePresence(std::int32_t presence,
                                    const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<UpdatePresenceRequest>();
    request->wantedPresence = presence;
    // Dispatched directly instead of through processAsyncOneWayRequest: the request was just made,
    // so it cannot be null, and its identifier is not handed out.
    executor->dispatchOneWayAsync(request, delegate);
}

KTRequestIdentifier ProfileService::changeAvatar(
    const std::string& avatar, const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<UpdateAvatarRequest>();
    request->setAvatar(avatar);
    // The one change whose identifier is returned, so the caller can match the delegate's callback
    // to this upload.
    return processAsyncRequest(request, delegate);
}

void ProfileService::addEmail(const std::string& email,
                              const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<AddEmailRequest>();
    request->email = email;
    executor->dispatchOneWayAsync(request, delegate);
}

void ProfileService::removeEmail(const std::shared_ptr<Email>& email,
                                 const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<RemoveEmailRequest>();
    // Removing takes the Email object, while adding takes only its text. The pointer is shared
    // with the request, not copied, so the object must not be changed while the request waits in
    // the queue.
    request->emailToRemove = email;
    executor->dispatchOneWayAsync(request, delegate);
}

void ProfileService::setEmailAsDefault(const std::shared_ptr<Email>& email,
                                       const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<SetEmailAsDefaultRequest>();
    request->email = email;
    executor->dispatchOneWayAsync(request, delegate);
}

void ProfileService::resendValidationEmail(const std::string& email,
                                           const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<ResendValidationEmailRequest>();
    // Works from the address text, so the caller needs no Email object for it.
    request->email = email;
    executor->dispatchOneWayAsync(request, delegate);
}

void ProfileService::addPhone(const std::string& phone, const std::string& countryCode,
                              const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<AddPhoneRequest>();
    request->phoneNumber = phone;
    request->countryCode = countryCode;
    // Two-way, unlike addEmail: success brings the delegate a result instead of an empty one. The
    // identifier is dropped, so a delegate with several requests under way cannot match this one
    // by it.
    processAsyncRequest(request, delegate);
}

void ProfileService::removePhone(const std::shared_ptr<Phone>& phone,
                                 const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<RemovePhoneRequest>();
    request->phoneToRemove = phone;
    executor->dispatchOneWayAsync(request, delegate);
}

void ProfileService::setPhoneAsDefault(const std::shared_ptr<Phone>& phone,
                                       const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<SetPhoneAsDefaultRequest>();
    request->phone = phone;
    executor->dispatchOneWayAsync(request, delegate);
}

void ProfileService::validatePhone(const std::shared_ptr<Phone>& phone, const std::string& code,
                                   const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<ValidatePhoneRequest>();
    // The phone goes along as an object with the code typed for it; both are passed on unchecked,
    // and a refusal reaches the delegate as an error.
    request->phone = phone;
    request->code = code;
    executor->dispatchOneWayAsync(request, delegate);
}

void ProfileService::resendValidateSms(const std::string& phone,
                                       const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<ResendValidationSmsRequest>();
    // Here `phone` is the number's text, while validatePhone puts a Phone object in its field of
    // the same name.
    request->phone = phone;
    executor->dispatchOneWayAsync(request, delegate);
}
