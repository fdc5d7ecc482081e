/*
 * Fills people from outside the service from protocol messages, files them under their external id
 * and orders them for lists. The identifier is taken from the external id when first asked for and
 * then kept, so later changes of the external id do not move a contact already filed.
 */
#include "core/model/ExternalContact.h"

#include "core/model/Group.h"

#include <cctype>
#include <limits>

std::shared_ptr<ExternalContact> ExternalContact::fromProtocolExternalContact(
    const OMExternalContact& message, std::shared_ptr<ExternalContact> contact) {
    contact->setExternalId(guidFromWire(message.guid()));
    contact->setNickName(message.nickName());
    contact->setMails(TextList(message.emailList().begin(), message.emailList().end()));
    contact->setPhones(
        TextList(message.phoneNumberList().begin(), message.phoneNumberList().end()));
    contact->setContactId(contactIdFromText(message.id()));
    return contact;
}

std::int64_t ExternalContact::contactIdFromText(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    constexpr std::int64_t kHighest = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
    std::int64_t value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        // Past the 32-bit range the number saturates and the rest is skipped.
        if (value <= kHighest + 1) {
            // The last step starts from at most 2147483648, so the value stays below 21.5 billion,
            // far inside 64 bits however long the text is.
            value = value * 10 + (text[at] - '0');
        }
    }
    value = negative ? -value : value;
    // Limits are applied after the sign, because the negative range reaches one further:
    // "-2147483648" stays as it is, while "2147483648" becomes 2147483647.
    return value > kHighest ? kHighest : (value < kLowest ? kLowest : value);
}

KTIdentifierValue ExternalContact::identifier() {
    // The lock covers both the test and the setting, so concurrent first calls fix the identifier
    // only once.
    std::lock_guard lock(identifierMutex_);
    if (!identifierFixed_) {
        if (!externalId()) {
            // Nothing is fixed on this path, so a later call can still succeed once the external
            // id is set.
            return std::monostate{};
        }
        identifierFixed_ = true;
        setIdentifier(externalId()->string());
    }
    return KTBusinessObject::identifier();
}

std::string ExternalContact::sortKey() const {
    if (!nickName().empty()) {
        return nickName();
    }
    if (!mails().empty()) {
        return mails().front();
    }
    if (!phones().empty()) {
        return phones().front();
    }
    return {};
}

int ExternalContact::compare(const ExternalContact& other) const {
    return compareSortKeys(sortKey(), other.sortKey());
}

int ExternalContact::compareSortKeys(const std::string& mine, const std::string& theirs) {
    if (mine.empty() || theirs.empty()) {
        // Two empty keys give 0, an empty key against "Ann" gives -1, and the reverse gives 1, so
        // compareNames gets only non-empty names.
        return mine.empty() == theirs.empty() ? 0 : (mine.empty() ? -1 : 1);
    }
    return Group::compareNames(mine, theirs);
}

std::int32_t ContactSourceConverter::contactSourceFromExternalNetwork(std::int32_t network) {
    return network == AddressBook || network == Facebook ? network : None;
}
