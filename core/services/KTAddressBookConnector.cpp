/*
 * Reads the vCard source named by the settings and turns its cards into persons for the import.
 * Both loading methods read the source afresh and pass the cards through personsOfCards and
 * personOfCard, which drop a card without a usable address. They differ on failure: one logs,
 * raises the alert and returns none, the other quietly returns an empty list.
 */
#include "core/services/KTAddressBookConnector.h"

#include "core/services/AvatarImage.h"
#include "platform/addressbook/VCardAddressBook.h"
#include "platform/log/Log.h"
#include "platform/runloop/MainQueue.h"
#include "toolkit/KTStringEmail.h"

#include <system_error>

namespace {

constexpr std::string_view kTag = "KTAddressBookConnector";

}  // namespace

void LoggedAddressBookAccessAlert::showNoAccessAlert(const std::string& message,
                                                     const std::string& /*button*/,
                                                     const std::string& /*informativeText*/) {
    platform::log::warning(kTag, message);
}

std::optional<KTAddressBookConnector::Persons>
KTAddressBookConnector::loadAddressBookContactsWithMailAndExcludedMail(
    const std::string& excludedMail, std::weak_ptr<KTAddressBookDelegate> delegate) {
    delegate_ = std::move(delegate);
    platform::Error error;
    auto cards = platform::addressbook::VCardAddressBook(settings->source, settings->limits)
                     .readCards(&error);
    if (!cards) {
        // None is kept apart from an empty list: none means the source could not be read, empty
        // means that no card had a usable address.
        platform::log::warning(kTag, error.description);
        // The alert is the shell's; the import does not wait for it.
        platform::MainQueue::main()->post([alert = accessAlert] {
            // The lambda holds its own shared_ptr to the alert, so it can still run after this
            // connector is gone. Without an alert injected, the log line above is the only notice.
            if (alert) {
                alert->showNoAccessAlert(kNoAccessMessage, kNoAccessButton,
                                         kNoAccessInformativeText);
            }
        });
        return std::nullopt;
    }
    return personsOfCards(*cards, excludedMail);
}

KTAddressBookConnector::Persons KTAddressBookConnector::getContactListFromAddressBookExcludingMail(
    const std::string& excludedMail) {
    auto cards = platform::addressbook::VCardAddressBook(settings->source, settings->limits)
                     .readCards(nullptr);
    return cards ? personsOfCards(*cards, excludedMail) : Persons{};
}

bool KTAddressBookConnector::isAccessible() const {
    // The error_code overload reports a failure instead of throwing. Only the kind of file is
    // looked at, with symbolic links followed; nothing is opened or parsed.
    std::error_code failure;
    const auto status = std::filesystem::status(settings->source, failure);
    return !failure &&
           (std::filesystem::is_regular_file(status) || std::filesystem::is_directory(status));
}

std::string KTAddressBookConnector::pictureOfContact(
    const platform::addressbook::VCardRecord& person) const {
    // A photo that is not accepted as an image becomes an empty string, so the person is still
    // imported, without a picture.
    if (person.photo.empty() || !AvatarImage::isImage(person.photo, *imageSettings)) {
        return {};
    }
    return person.photo;
}

KTAddressBookConnector::Persons KTAddressBookConnector::personsOfCards(
    const std::vector<platform::addressbook::VCardRecord>& cards,
    const std::string& excludedMail) const {
    Persons persons;
    for (const auto& card : cards) {
        if (auto person = personOfCard(card, excludedMail)) {
            persons.push_back(std::move(person));
        }
    }
    return persons;
}

std::shared_ptr<AddressBookPerson> KTAddressBookConnector::personOfCard(
    const platform::addressbook::VCardRecord& card, const std::string& excludedMail) const {
    TextList emails;
    // Valid addresses keep the card's order, which matters below, where the first one can become
    // the name. A card with only the excluded address ends up with none and is dropped.
    for (const std::string& mail : card.emails) {
        if (KTStringEmail::isValidMail(mail) && mail != excludedMail) {
            emails.push_back(mail);
        }
    }
    if (emails.empty()) {
        return nullptr;
    }
    auto person = std::make_shared<AddressBookPerson>();
    person->setContactId(card.uid);
    person->setAvatarImage(pictureOfContact(card));
    person->setEmails(emails);
    person->setPhonesNumber(card.phones);
    // The space is added only when both parts exist: "Ana" and "Silva" give "Ana Silva", while
    // "Silva" alone gives "Silva" with no space before it.
    if (!card.givenName.empty() && !card.familyName.empty()) {
        person->setName(card.givenName + " " + card.familyName);
    } else if (!card.givenName.empty() || !card.familyName.empty()) {
        person->setName(card.givenName.empty() ? card.familyName : card.givenName);
    } else if (!card.formattedName.empty()) {
        person->setName(card.formattedName);
    } else if (!card.nickname.empty()) {
        person->setName(card.nickname);
    } else {
        // front() is valid here because a card without addresses has already returned above.
        person->setName(emails.front());
    }
    return person;
}
