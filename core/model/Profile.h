#pragma once

#include "core/model/Email.h"
#include "core/model/Phone.h"
#include "core/model/ShortProfile.h"
#include "envelope/ClientCommon.pb.h"
#include "platform/di/Container.h"
#include "toolkit/KTAsyncRequestDelegate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using EmailList = std::vector<std::shared_ptr<Email>>;
using PhoneList = std::vector<std::shared_ptr<Phone>>;

// What the client knows of a user's full profile. The lists of e-mail addresses
// and phone numbers are edited in the own profile only (UserProfile); a change
// inside a list is reported under the list's name.
#define PROFILE_PROPERTIES(X)                                                   \
    X(std::string, login, Login)                                                \
    X(std::int32_t, presence, Presence) X(std::string, status, Status)          \
        X(std::string, country, Country) X(std::string, city, City)             \
            X(std::string, company, Company) X(std::string, jobTitle, JobTitle) \
                X(EmailList, emails, Emails) X(PhoneList, phones, Phones)       \
                    X(bool, hasCountryEditable, HasCountryEditable)             \
                        X(bool, hasCityEditable, HasCityEditable)               \
                            X(bool, hasCompanyEditable, HasCompanyEditable)     \
                                X(bool, hasJobTitleEditable, HasJobTitleEditable)
class Profile : public ShortProfile {
    KT_BUSINESS_OBJECT(Profile, ShortProfile, PROFILE_PROPERTIES)

  public:
    // Fill `profile`, a new object from the container. From a contact's profile:
    // user id, login, presence (through PresenceType) and the profile's fields;
    // the lists stay empty.
    static std::shared_ptr<Profile> profileFromProtocolContactProfile(
        const OMContactProfile& message, std::shared_ptr<Profile> profile);
    // The profile's fields alone; user id, login and presence stay unset.
    static std::shared_ptr<Profile> profileFromProtocolProfile(const OMProfile& message,
                                                               std::shared_ptr<Profile> profile);

    // Hands an UpdateContactProfileRequest of this profile to the executor.
    void sendUpdateContactProfileRequest(const std::weak_ptr<KTAsyncRequestDelegate>& delegate);

    // Whether an entry of `emails` has exactly that address.
    bool isUserEmail(const std::string& address) const;

  protected:
    // The names, status, place, work and photo id of the message, and whether it
    // carried each of the four editable flags.
    void applyProtocolProfile(const OMProfile& message);
    // The names, status, place, work and photo id alone.
    void applyProfileFields(const OMProfile& message);

    EmailList& emailList() { return emails_; }
    PhoneList& phoneList() { return phones_; }
};
