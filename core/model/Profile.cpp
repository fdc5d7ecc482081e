/*
 * Fills profiles from protocol messages and sends the edited profile back. A contact message wraps
 * a plain profile message, so both factories end in the same field copy, and the contact one first
 * adds the identity and presence that the plain message lacks.
 */
#include "core/model/Profile.h"

#include "core/model/PresenceType.h"
#include "core/requests/ProfileRequests.h"

#include <algorithm>

std::shared_ptr<Profile> Profile::profileFromProtocolContactProfile(
    const OMContactProfile& message, std::shared_ptr<Profile> profile) {
    // The caller must pass an object: it is filled in place and returned without a null check.
    profile->setUserId(guidFromWire(message.userId()));
    profile->setLogin(message.login());
    profile->setPresence(PresenceType::toPresenceType(message.presenceStatus()));
    profile->applyProtocolProfile(message.profile());
    return profile;
}

std::shared_ptr<Profile> Profile::profileFromProtocolProfile(const OMProfile& message,
                                                             std::shared_ptr<Profile> profile) {
    profile->applyProtocolProfile(message);
    return profile;
}

void Profile::applyProtocolProfile(const OMProfile& message) {
    applyProfileFields(message);
    setHasCountryEditable(message.hasCountryEditable());
    setHasCityEditable(message.hasCityEditable());
    setHasCompanyEditable(message.hasCompanyEditable());
    setHasJobTitleEditable(message.hasJobTitleEditable());
}

void Profile::applyProfileFields(const OMProfile& message) {
    setLastName(message.lastname());
    setFirstName(message.firstname());
    setNickName(message.nickname());
    setStatus(message.status());
    setCountry(message.country());
    setCompany(message.company());
    setCity(message.city());
    setJobTitle(message.jobTitle());
    setPhotoId(guidFromWire(message.photoId()));
}

void Profile::sendUpdateContactProfileRequest(
    const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    // The request gets this object itself and not a snapshot. shared_from_this needs the profile
    // to be owned by a shared_ptr already, and the executor must be set.
    auto request = std::make_shared<UpdateContactProfileRequest>();
    request->profile = std::static_pointer_cast<Profile>(shared_from_this());
    executor->dispatchOneWayAsync(request, delegate);
}

bool Profile::isUserEmail(const std::string& address) const {
    // Null entries are skipped, and the comparison is case-sensitive; an empty list gives false.
    return std::any_of(emails().begin(), emails().end(),
                       [&](const auto& email) { return email && email->email() == address; });
}
