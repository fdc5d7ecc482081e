#pragma once

#include "core/model/AddressBookPerson.h"
#include "core/services/AddressBookAccessAlert.h"
#include "core/services/AddressBookSettings.h"
#include "core/services/AvatarImageSettings.h"
#include "platform/addressbook/VCardRecord.h"
#include "platform/di/Injections.h"
#include "platform/error/Error.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class KTAddressBookConnector;

// Who asked the connector for the address book. The connector answers through its
// return values and calls neither.
class KTAddressBookDelegate {
  public:
    using Persons = std::vector<std::shared_ptr<AddressBookPerson>>;
    virtual ~KTAddressBookDelegate() = default;
    virtual void addressBookConnectorDidLoadContacts(KTAddressBookConnector& connector,
                                                     const std::optional<Persons>& contacts) = 0;
    virtual void addressBookConnectorDidFailLoadingContactsWithError(
        KTAddressBookConnector& connector, const platform::Error& error) = 0;
};

// The user's address book as the import sends it: one person per card with at least
// one valid e-mail address, in the address book's order. Called on the importer's
// thread; the only thing it hands to the main thread is the no-access alert, which
// it does not wait for.
class KTAddressBookConnector {
  public:
    using Persons = KTAddressBookDelegate::Persons;

    static constexpr const char* kNoAccessMessage = "Ombrel does not have access to Contacts.";
    static constexpr const char* kNoAccessButton = "OK";
    static constexpr const char* kNoAccessInformativeText =
        "Grant it access in Apple menu > System Preferences > Security & Privacy > Privacy to "
        "enable its features.";

    static void declareInjections(platform::di::Injections<KTAddressBookConnector>& in) {
        in.property("settings", &KTAddressBookConnector::settings);
        in.property("imageSettings", &KTAddressBookConnector::imageSettings);
        in.property("accessAlert", &KTAddressBookConnector::accessAlert);
    }

    // Keeps `delegate`; the persons, or none when the address book cannot be read,
    // after the user has been told so.
    std::optional<Persons> loadAddressBookContactsWithMailAndExcludedMail(
        const std::string& excludedMail, std::weak_ptr<KTAddressBookDelegate> delegate);
    // The persons; none read gives an empty list.
    Persons getContactListFromAddressBookExcludingMail(const std::string& excludedMail);
    // The card's photo when the image layer decodes it within its caps; else empty.
    std::string pictureOfContact(const platform::addressbook::VCardRecord& person) const;
    // Whether the source is there to be read.
    bool isAccessible() const;

    // Name: first and last name, else the one present, else the card's formatted
    // name, else its nick name, else the first address kept.
    std::shared_ptr<AddressBookPerson> personOfCard(const platform::addressbook::VCardRecord& card,
                                                    const std::string& excludedMail) const;

    std::shared_ptr<AddressBookSettings> settings;
    std::shared_ptr<AvatarImageSettings> imageSettings;
    std::shared_ptr<AddressBookAccessAlert> accessAlert;

  private:
    Persons personsOfCards(const std::vector<platform::addressbook::VCardRecord>& cards,
                           const std::string& excludedMail) const;

    std::weak_ptr<KTAddressBookDelegate> delegate_;
};
