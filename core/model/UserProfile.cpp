/*
 * Fills and updates the logged-in user's profile from server messages and edits its e-mail and
 * phone lists. A whole message goes through applyProfileFields and replaceLists, for a new profile
 * and a current one alike; the add, remove and default methods change single entries and end by
 * reporting the list's name. Entries are matched by pointer, so callers must pass the listed
 * object itself, not an equal copy.
 */
#include "core/model/UserProfile.h"

#include "core/model/PresenceType.h"
#include "core/requests/ProfileRequests.h"
#include "platform/log/Log.h"

#include <algorithm>

namespace {

constexpr std::string_view kTag = "UserProfile";

template <typename Entry>
bool contains(const std::vector<std::shared_ptr<Entry>>& list,
              const std::shared_ptr<Entry>& entry) {
    return std::find(list.begin(), list.end(), entry) != list.end();
}

}  // namespace

std::shared_ptr<UserProfile> UserProfile::fromProtocoleProfile(const OMProfile& message,
                                                               std::shared_ptr<UserProfile> profile,
                                                               std::optional<KTGUID> userId) {
    profile->setPresence(PresenceType::Available);
    profile->setUserId(userId);
    profile->applyProfileFields(message);
    profile->replaceLists(message);
    return profile;
}

void UserProfile::replaceLists(const OMProfile& message) {
    EmailList emails;
    for (const OMEmail& email : message.emailsList()) {
        emails.push_back(Email::fromProtocolEmail(email));
    }
    PhoneList phones;
    for (const OMPhone& phone : message.phonesList()) {
        phones.push_back(Phone::fromProtocolPhone(phone));
    }
    // Both lists are complete before either one is set; an empty list in the message clears the
    // old entries.
    setEmails(std::move(emails));
    setPhones(std::move(phones));
}

void UserProfile::updateProfile(const OMProfile& message) {
    // The batch must stay open over the fields and both lists, and be closed by commitUpdate
    // below.
    beginUpdate();
    applyProfileFields(message);
    platform::log::info(
        kTag, "UserProfile - photoID" + KTGUID::stringWithCFUUIDRef(photoId()).value_or("(null)"));
    replaceLists(message);
    commitUpdate();
}

void UserProfile::sendUpdateRequest(const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<UpdateProfileRequest>();
    // The request shares this profile instead of copying it; shared_from_this needs the object to
    // be owned by a shared_ptr.
    request->profile = std::static_pointer_cast<Profile>(shared_from_this());
    executor->dispatchOneWayAsync(request, delegate);
}

void UserProfile::updatePresence(std::int32_t presence) {
    setPresence(presence);
}

void UserProfile::updateAvatar(std::optional<KTGUID> photoId) {
    setPhotoId(photoId);
}

void UserProfile::addEmail(const std::shared_ptr<Email>& email) {
    // The list is edited in place, without setEmails, so the change is reported by hand.
    emailList().push_back(email);
    notifyUpdateOnProperty("emails");
}

void UserProfile::addPhone(const std::shared_ptr<Phone>& phone) {
    phoneList().push_back(phone);
    notifyUpdateOnProperty("phones");
}

void UserProfile::removeEmail(const std::shared_ptr<Email>& email) {
    std::erase(emailList(), email);
    notifyUpdateOnProperty("emails");
}

void UserProfile::removePhone(const std::shared_ptr<Phone>& phone) {
    PhoneList& phones = phoneList();
    // Read before the erase, after which no phone would be found.
    const bool wasListed = contains(phones, phone);
    std::erase(phones, phone);
    // With A default, B unvalidated and C validated, removing A makes C the default; with no
    // validated phone left, none is chosen.
    if (wasListed && phone && phone->isDefault()) {
        if (std::shared_ptr<Phone> successor = getOneValidatedPhone()) {
            successor->setAsDefault(true);
        }
    }
    notifyUpdateOnProperty("phones");
}

void UserProfile::setEmailAsDefault(const std::shared_ptr<Email>& email) {
    // The flags are cleared first because the chosen entry is itself in the list: the other order
    // would clear its flag too. An unlisted entry leaves all flags as they were.
    if (contains(emails(), email)) {
        for (const auto& each : emails()) {
            each->setAsDefault(false);
        }
        email->setAsDefault(true);
    }
    notifyUpdateOnProperty("emails");
}

void UserProfile::setPhoneAsDefault(const std::shared_ptr<Phone>& phone) {
    if (contains(phones(), phone)) {
        for (const auto& each : phones()) {
            each->setAsDefault(false);
        }
        phone->setAsDefault(true);
    }
    notifyUpdateOnProperty("phones");
}

bool UserProfile::hasOnlyOneValidatedPhone() const {
    // False for none as well as for two or more.
    return std::count_if(phones().begin(), phones().end(),
                         [](const auto& phone) { return phone->validated(); }) == 1;
}

std::shared_ptr<Phone> UserProfile::getOneValidatedPhone() const {
    auto found = std::find_if(phones().begin(), phones().end(),
                              [](const auto& phone) { return phone->validated(); });
    return found == phones().end() ? nullptr : *found;
}
