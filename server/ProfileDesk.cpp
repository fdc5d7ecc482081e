/*
 * Answers the profile requests of clients from two in-memory maps, one of profiles by user id and
 * one of photos by photo id. answer() serves avatar downloads first, as they need no user, then
 * makes sure the user's profile exists and passes the request to the method for profile, avatar,
 * e-mail or phone. Those methods rely on that step and dereference storedProfile() unchecked. A
 * change is made in place and the version raised before any push goes out through the outlet, so
 * that receivers see the new state with its new number.
 */
#include "server/ProfileDesk.h"

#include "server/Replier.h"
#include "toolkit/KTGUID.h"
#include "toolkit/KTStringEmail.h"

#include <algorithm>
#include <cctype>

namespace ombrel::server {

namespace {

using Root = OMRequestRoot;

constexpr OMInvalidEmailError::Cause kMalformedAddress = OMInvalidEmailError::CAUSE_1;

// True for an empty string as well, so a photo id that was left out counts as "no photo" just like
// one of zero bytes.
bool isZeroGuid(const std::string& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char byte) { return byte == 0; });
}

// Drops spaces, dots, brackets and the plus sign alike, so a caller that cares about a leading "+"
// has to look at the original text.
std::string digitsOf(const std::string& text) {
    std::string digits;
    for (char c : text) {
        // The cast is needed because std::isdigit is undefined for negative values, which a plain
        // char may hold for bytes above 127.
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits.push_back(c);
        }
    }
    return digits;
}

// "+<country code><number>" from what the user typed: a number that starts with
// "+" is already complete; otherwise its leading zeros give way to the country code.
std::optional<std::string> e164Of(const std::string& typed, const std::string& countryCode) {
    std::string number = digitsOf(typed);
    if (number.empty() || number.size() > 15) {
        return std::nullopt;
    }
    // "+33 6 12 34 56 78" has the digits 33612345678 and comes back as "+33612345678", with the
    // country code argument unused.
    if (!typed.empty() && typed.front() == '+') {
        return "+" + number;
    }
    // "06 12 34 56 78" with country code "33" becomes 612345678 here and "+33612345678" below. For
    // zeros alone the search returns npos, which erases the whole string, and the number is
    // refused.
    number.erase(0, number.find_first_not_of('0'));
    std::string country = digitsOf(countryCode);
    if (number.empty() || country.empty()) {
        return std::nullopt;
    }
    return "+" + country + number;
}

template <typename Entry, typename Key>
auto findEntry(google::protobuf::RepeatedPtrField<Entry>& list, Key key) {
    return std::find_if(list.begin(), list.end(), key);
}

}  // namespace

ProfileDesk::ProfileDesk(const AccountStore& accounts, DeskOutlet outlet)
    : accounts_(accounts), outlet_(std::move(outlet)) {}

// answer() depends on this list: a kind accepted here without a case of its own there falls
// through to phoneRequest(), whose last branch takes whatever it does not recognise for a repeat
// of the validation SMS.
bool ProfileDesk::handles(int kind) {
    switch (kind) {
        case Root::kLoadAvatarRequestFieldNumber:
        case Root::kLoadOwnProfileRequestFieldNumber:
        case Root::kUpdateAvatarRequestFieldNumber:
        case Root::kUpdateProfileRequestFieldNumber:
        case Root::kAddEmailRequestFieldNumber:
        case Root::kRemoveEmailRequestFieldNumber:
        case Root::kSetEmailAsDefaultRequestFieldNumber:
        case Root::kResendValidationEmailRequestFieldNumber:
        case Root::kAddPhoneRequestFieldNumber:
        case Root::kRemovePhoneRequestFieldNumber:
        case Root::kValidatePhoneRequestFieldNumber:
        case Root::kSetPhoneAsDefaultRequestFieldNumber:
        case Root::kResendValidationSmsRequestFieldNumber:
            return true;
        default:
            return false;
    }
}

// The avatar download is the one kind that answer() serves without looking at the user id, so it
// works for a connection that has none.
bool ProfileDesk::allowedAnonymously(int kind) {
    return kind == Root::kLoadAvatarRequestFieldNumber;
}

// Finds the profile or builds it from the account on first use; null when there is no such
// account. The pointer goes into a std::map, whose elements do not move when others are added, so
// it stays good across later calls. Once stored, the profile is no longer compared with the
// account.
OMProfile* ProfileDesk::storedProfile(const std::string& userId) {
    auto found = profiles_.find(userId);
    if (found != profiles_.end()) {
        return &found->second;
    }
    const Account* account = accounts_.findById(userId);
    if (!account) {
        return nullptr;
    }
    OMProfile profile;
    profile.set_version(1);
    profile.set_nickname(account->nickname);
    profile.set_firstname(account->firstName);
    profile.set_lastname(account->lastName);
    auto* email = profile.add_emails();
    email->set_email(account->login);
    email->set_validated(true);
    email->set_is_default(true);
    return &profiles_.emplace(userId, std::move(profile)).first->second;
}

// Returns a copy, which later edits do not touch. Asking for it may itself create the stored
// profile, and an account whose id is not found gives an empty one.
OMProfile ProfileDesk::profileOf(const Account& account) {
    OMProfile* profile = storedProfile(account.userId);
    return profile ? *profile : OMProfile();
}

std::optional<OMResponse> ProfileDesk::answer(int kind, const std::string& userId,
                                              std::uint64_t connectionId,
                                              const OMRequest& request) {
    if (!handles(kind)) {
        return std::nullopt;
    }
    if (kind == Root::kLoadAvatarRequestFieldNumber) {
        auto photo = photos_.find(request.GetExtension(Root::load_avatar_request).photo_id());
        if (photo == photos_.end()) {
            return Replier::notFound("no such photo");
        }
        OMResponse response;
        response.MutableExtension(OMResponseRoot::avatar_loaded_response)->set_photo(photo->second);
        return response;
    }
    // Creates the profile if need be, which is what lets the methods below dereference it without
    // a check.
    OMProfile* profile = storedProfile(userId);
    if (!profile) {
        return Replier::notFound("no such user");
    }
    switch (kind) {
        case Root::kLoadOwnProfileRequestFieldNumber: {
            OMResponse response;
            *response.MutableExtension(OMResponseRoot::own_profile_loaded_response)
                 ->mutable_profile() = *profile;
            return response;
        }
        case Root::kUpdateProfileRequestFieldNumber:
            return updateProfile(userId, connectionId,
                                 request.GetExtension(Root::update_profile_request).profile());
        case Root::kUpdateAvatarRequestFieldNumber:
            return updateAvatar(userId, connectionId,
                                request.GetExtension(Root::update_avatar_request).photo());
        case Root::kAddEmailRequestFieldNumber:
            return emailRequest(kind, userId, connectionId,
                                request.GetExtension(Root::add_email_request).email());
        case Root::kRemoveEmailRequestFieldNumber:
            return emailRequest(kind, userId, connectionId,
                                request.GetExtension(Root::remove_email_request).email());
        case Root::kSetEmailAsDefaultRequestFieldNumber:
            return emailRequest(kind, userId, connectionId,
                                request.GetExtension(Root::set_email_as_default_request).email());
        case Root::kResendValidationEmailRequestFieldNumber:
            return emailRequest(
                kind, userId, connectionId,
                request.GetExtension(Root::resend_validation_email_request).email());
        // handles() has let through only the desk's kinds, and the cases above take all but the
        // five phone ones.
        default:
            return phoneRequest(kind, userId, connectionId, request);
    }
}

OMResponse ProfileDesk::updateProfile(const std::string& userId, std::uint64_t connectionId,
                                      const OMProfile& changes) {
    OMProfile& profile = *storedProfile(userId);
    // These fields are overwritten as a whole, not merged: one that the request leaves out arrives
    // as its default and replaces the stored value. E-mail addresses and phone numbers in
    // `changes` are not read, as they have requests of their own.
    profile.set_nickname(changes.nickname());
    profile.set_firstname(changes.firstname());
    profile.set_lastname(changes.lastname());
    profile.set_status(changes.status());
    profile.set_country(changes.country());
    profile.set_city(changes.city());
    profile.set_company(changes.company());
    profile.set_job_title(changes.job_title());
    // A photo id names one of the stored photos, or none; any other is ignored.
    if (isZeroGuid(changes.photo_id())) {
        profile.clear_photo_id();
    } else if (photos_.contains(changes.photo_id())) {
        profile.set_photo_id(changes.photo_id());
    }
    // Raised before the pushes are built, since both carry the version.
    profile.set_version(profile.version() + 1);
    pushOwnProfile(userId, connectionId);

    OMPushUp push;
    auto* updated = push.MutableExtension(OMPushUpRoot::profile_updated_push_up);
    updated->set_user_id(userId);
    *updated->mutable_profile() = profile;
    // Contacts get a copy without addresses and numbers. The stored profile keeps them, and the
    // owner's other sessions have just been sent the full one.
    updated->mutable_profile()->clear_emails();
    updated->mutable_profile()->clear_phones();
    for (const std::string& contact : outlet_.contactsOf(userId)) {
        outlet_.pushToUser(contact, push);
    }
    return Replier::ack();
}

OMResponse ProfileDesk::updateAvatar(const std::string& userId, std::uint64_t connectionId,
                                     const std::string& photo) {
    // The limit itself is allowed: 1048576 bytes pass and 1048577 are refused. An empty photo is
    // refused too, so this request cannot remove an avatar; updateProfile() does that when it gets
    // a zero photo id.
    if (photo.empty() || photo.size() > kMaximumAvatarBytes) {
        return Replier::parsingError("an avatar of " + std::to_string(photo.size()) +
                                     " bytes is refused");
    }
    OMProfile& profile = *storedProfile(userId);
    // Earlier photos stay: a contact may still ask for the one it knows.
    std::string photoId = KTGUID::dataWithGUID(KTGUID::random());
    // Each upload gets a new id, even for the same image, so the bytes behind an id do not change
    // once it has been handed out.
    photos_[photoId] = photo;
    profile.set_photo_id(photoId);
    profile.set_version(profile.version() + 1);

    // The pushes carry the photo id and not the image, which a receiver fetches with a load-avatar
    // request. Both give the same version, so the owner's sessions and the contacts agree on which
    // change this was.
    OMPushUp own;
    auto* ownAvatar = own.MutableExtension(OMPushUpRoot::own_avatar_updated_push_up);
    ownAvatar->set_version(profile.version());
    ownAvatar->set_photo_id(photoId);
    outlet_.pushToOtherSessions(userId, connectionId, own);

    OMPushUp push;
    auto* avatar = push.MutableExtension(OMPushUpRoot::avatar_updated_push_up);
    avatar->set_version(profile.version());
    avatar->set_user_id(userId);
    avatar->set_photo_id(photoId);
    for (const std::string& contact : outlet_.contactsOf(userId)) {
        outlet_.pushToUser(contact, push);
    }

    OMResponse response;
    response.MutableExtension(OMResponseRoot::avatar_updated_response)->set_photo_id(photoId);
    return response;
}

// Handles the four e-mail kinds around one lookup: only adding may go on without a listed address,
// and the others answer "not found". Addresses are compared byte for byte, so two that differ in
// case are two entries.
OMResponse ProfileDesk::emailRequest(int kind, const std::string& userId,
                                     std::uint64_t connectionId, const std::string& address) {
    OMProfile& profile = *storedProfile(userId);
    auto& emails = *profile.mutable_emails();
    auto listed = findEntry(emails, [&](const OMEmail& email) { return email.email() == address; });
    if (kind == Root::kAddEmailRequestFieldNumber) {
        if (!KTStringEmail::isValidMail(address)) {
            return Replier::invalidEmail(kMalformedAddress, "not an e-mail address");
        }
        // Adding a listed address again makes no second entry, yet still raises the version,
        // pushes the profile and is acknowledged. A new address starts out neither validated nor
        // default.
        if (listed == emails.end()) {
            profile.add_emails()->set_email(address);
        }
    } else if (listed == emails.end()) {
        return Replier::notFound("the address is not one of the account's");
    } else if (kind == Root::kRemoveEmailRequestFieldNumber) {
        emails.erase(listed);
    } else if (kind == Root::kSetEmailAsDefaultRequestFieldNumber) {
        for (OMEmail& email : emails) {
            // Compares element addresses, so the listed entry gets the flag and the rest lose it
            // in one pass, leaving a single default.
            email.set_is_default(&email == &*listed);
        }
    } else {
        return Replier::ack();  // the validation mail again: nothing changes
    }
    profile.set_version(profile.version() + 1);
    pushOwnProfile(userId, connectionId);
    return Replier::ack();
}

// Handles the five phone kinds, looking entries up by their number in E.164 form. Branches that
// change nothing return early; the others meet at the end, where the version is raised and the
// profile pushed.
OMResponse ProfileDesk::phoneRequest(int kind, const std::string& userId,
                                     std::uint64_t connectionId, const OMRequest& request) {
    OMProfile& profile = *storedProfile(userId);
    auto& phones = *profile.mutable_phones();
    auto find = [&](const std::string& number) {
        return findEntry(phones,
                         [&](const OMPhone& phone) { return phone.e164_phone_number() == number; });
    };
    OMResponse response = Replier::ack();
    if (kind == Root::kAddPhoneRequestFieldNumber) {
        const auto& add = request.GetExtension(Root::add_phone_request);
        // Normalised before the lookup, so that "06 12 34 56 78" with code "33" and "+33 6 12 34
        // 56 78" find the same entry. The text as typed is kept only from the first time.
        std::optional<std::string> number = e164Of(add.phone_number(), add.country_code());
        if (!number) {
            return Replier::parsingError("not a phone number");
        }
        if (find(*number) == phones.end()) {
            OMPhone* phone = profile.add_phones();
            phone->set_raw_phone_number(add.phone_number());
            phone->set_e164_phone_number(*number);
            phone->set_validable(true);
        }
        auto* added = response.MutableExtension(OMResponseRoot::phone_added_response);
        // The client learns the normalised number here, which it has to send back in the later
        // requests about this phone.
        added->set_e164_phone_number(*number);
        added->set_validable(true);
    } else if (kind == Root::kRemovePhoneRequestFieldNumber) {
        auto listed = find(request.GetExtension(Root::remove_phone_request).e164_phone_number());
        if (listed == phones.end()) {
            return Replier::notFound("the number is not one of the account's");
        }
        phones.erase(listed);
    } else if (kind == Root::kSetPhoneAsDefaultRequestFieldNumber) {
        auto listed =
            find(request.GetExtension(Root::set_phone_as_default_request).e164_phone_number());
        if (listed == phones.end()) {
            return Replier::notFound("the number is not one of the account's");
        }
        for (OMPhone& phone : phones) {
            phone.set_is_default(&phone == &*listed);
        }
    } else if (kind == Root::kValidatePhoneRequestFieldNumber) {
        const auto& validate = request.GetExtension(Root::validate_phone_request);
        auto listed = find(validate.e164_phone_number());
        if (listed == phones.end()) {
            return Replier::notFound("the number is not one of the account's");
        }
        // The number is looked up before the code is compared, so an unlisted number gives "not
        // found" whatever the code. A wrong code leaves version and profile as they were.
        if (validate.validation_code() != kSmsValidationCode) {
            return Replier::notAuthorized("wrong validation code");
        }
        listed->set_validated(true);
    } else {
        auto listed =
            find(request.GetExtension(Root::resend_validation_sms_request).e164_phone_number());
        return listed == phones.end() ? Replier::notFound("the number is not one of the account's")
                                      : Replier::ack();
    }
    profile.set_version(profile.version() + 1);
    pushOwnProfile(userId, connectionId);
    return response;
}

// Sends the profile as stored at this moment, addresses and numbers included, so it has to come
// after the change and the new version. `connectionId` names the session that made the request,
// which has its response instead.
void ProfileDesk::pushOwnProfile(const std::string& userId, std::uint64_t connectionId) {
    OMPushUp push;
    *push.MutableExtension(OMPushUpRoot::own_profile_updated_push_up)->mutable_profile() =
        *storedProfile(userId);
    outlet_.pushToOtherSessions(userId, connectionId, push);
}

}  // namespace ombrel::server
