#pragma once

// Requests of profiles, presence, avatars, e-mail addresses and phone numbers. Their
// handlers apply a success to the own profile.

#include "core/requests/RequestRecord.h"
#include "toolkit/KTGUID.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Email;
class Phone;
class Profile;
struct AvatarLoadedResult;
struct GuidResult;
struct OwnProfileLoadedResult;
struct PhoneResult;
struct ProfileLoadedResult;
struct ProfilesLoadedResult;

// The logged-in user's own profile; an OwnProfileLoadedResult.
OMBREL_REQUEST(LoadOwnProfileRequest, TwoWay, OwnProfileLoadedResult){};

// One user's profile; a ProfileLoadedResult.
OMBREL_REQUEST(LoadProfileRequest, TwoWay, ProfileLoadedResult) {
    std::optional<KTGUID> userId;
};

// Several users' profiles at once; a ProfilesLoadedResult.
OMBREL_REQUEST(LoadProfilesRequest, TwoWay, ProfilesLoadedResult) {
    std::vector<std::string> userIds;  // 16-byte wire GUIDs
};

// Stores the own profile's editable fields.
OMBREL_REQUEST(UpdateProfileRequest, OneWay) {
    std::shared_ptr<Profile> profile;
};

// Stores a contact's profile fields as the user edited them.
OMBREL_REQUEST(UpdateContactProfileRequest, OneWay) {
    std::shared_ptr<Profile> profile;
};

// Sets the own presence; the handler turns the presence type into the protocol's.
OMBREL_REQUEST(UpdatePresenceRequest, OneWay) {
    std::int32_t wantedPresence = 0;  // a PresenceType value
};

// Stores a new avatar image; a GuidResult with the new photo id.
OMBREL_REQUEST(UpdateAvatarRequest, TwoWay, GuidResult) {
    // The image alone is guarded: the avatar editor may still replace it while the
    // request waits on the executor's queue.
    std::string avatar() const {
        std::lock_guard lock(avatarMutex_);
        return avatar_;
    }
    void setAvatar(std::string avatar) {
        std::lock_guard lock(avatarMutex_);
        avatar_ = std::move(avatar);
    }

  private:
    mutable std::mutex avatarMutex_;
    std::string avatar_;
};

// The image of a photo id, on an anonymous session; an AvatarLoadedResult.
OMBREL_REQUEST(LoadAvatarRequest, TwoWay, AvatarLoadedResult) {
    std::optional<KTGUID> photoId;
};

// Adds an e-mail address to the account.
OMBREL_REQUEST(AddEmailRequest, OneWay) {
    std::string email;
};

// Removes an e-mail address.
OMBREL_REQUEST(RemoveEmailRequest, OneWay) {
    std::shared_ptr<Email> emailToRemove;
};

// Makes an e-mail address the default one.
OMBREL_REQUEST(SetEmailAsDefaultRequest, OneWay) {
    std::shared_ptr<Email> email;
};

// Sends the validation mail of an address again.
OMBREL_REQUEST(ResendValidationEmailRequest, OneWay) {
    std::string email;
};

// Adds a phone number as typed, with the country code to read it by; a PhoneResult.
OMBREL_REQUEST(AddPhoneRequest, TwoWay, PhoneResult) {
    std::string phoneNumber;
    std::string countryCode;
};

// Removes a phone number.
OMBREL_REQUEST(RemovePhoneRequest, OneWay) {
    std::shared_ptr<Phone> phoneToRemove;
};

// Makes a phone number the default one.
OMBREL_REQUEST(SetPhoneAsDefaultRequest, OneWay) {
    std::shared_ptr<Phone> phone;
};

// Validates a phone number with the code received by SMS.
OMBREL_REQUEST(ValidatePhoneRequest, OneWay) {
    std::shared_ptr<Phone> phone;
    std::string code;
};

// Sends the validation SMS again.
OMBREL_REQUEST(ResendValidationSmsRequest, OneWay) {
    std::string phone;
};
