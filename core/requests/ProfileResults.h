#pragma once

// Results of profiles, avatars, e-mail addresses and phone numbers.

#include "core/requests/ResultValue.h"
#include "toolkit/KTGUID.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Email;
class Phone;
class Profile;
class UserProfile;

// The user's own profile, as loaded.
OMBREL_RESULT(OwnProfileLoadedResult) {
    // Nine lines: nick name, last and first name, login, status, country, city,
    // company and job title.
    std::string description() const override;

    std::shared_ptr<UserProfile> profile;
};

// A contact's loaded profile.
OMBREL_RESULT(ProfileLoadedResult) {
    // "ProfileLoadedResult " and the profile's text.
    std::string description() const override;

    std::shared_ptr<Profile> profile;
};

// Several loaded profiles.
OMBREL_RESULT(ProfilesLoadedResult) {
    std::vector<std::shared_ptr<Profile>> profiles;
};

// No path of the client makes one.
OMBREL_RESULT(UserProfileLoadedResult) {
    // "UserProfileLoadedResult " and the profile's text.
    std::string description() const override;

    std::shared_ptr<UserProfile> profile;
};

// The image bytes of a photo and the photo id that was asked for.
OMBREL_RESULT(AvatarLoadedResult) {
    // A fixed text: the image is not described.
    std::string description() const override;

    std::string avatar;
    std::optional<KTGUID> photoId;
};

// The phone number just added, not yet validated.
OMBREL_RESULT(PhoneResult) {
    std::shared_ptr<Phone> phone;
};

// No path of the client makes one.
OMBREL_RESULT(MailResult) {
    std::shared_ptr<Email> email;
};
