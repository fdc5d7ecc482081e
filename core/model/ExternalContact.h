#pragma once

#include "core/model/ShortProfile.h"
#include "envelope/ClientCommon.pb.h"
#include "platform/di/Container.h"
#include "toolkit/KTBusinessObject.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

using TextList = std::vector<std::string>;

// A person known from outside the service (the address book, a social network),
// who may or may not be a member. Filed under the text of its external id; one
// without an external id has no identifier and is never stored.
#define EXTERNAL_CONTACT_PROPERTIES(X)      \
    X(OptionalGuid, externalId, ExternalId) \
    X(std::string, nickName, NickName)      \
    X(TextList, phones, Phones)             \
    X(TextList, mails, Mails) X(std::string, avatar, Avatar) X(std::int64_t, contactId, ContactId)

class ExternalContact : public KTBusinessObject {
    KT_BUSINESS_OBJECT(ExternalContact, KTBusinessObject, EXTERNAL_CONTACT_PROPERTIES)

  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;

    // Fills `contact`, a new object from the container.
    static std::shared_ptr<ExternalContact> fromProtocolExternalContact(
        const OMExternalContact& message, std::shared_ptr<ExternalContact> contact);
    // The decimal 32-bit number at the start of `text`: leading white space and a
    // sign allowed, reading stops at the first non-digit, no digits give 0, and a
    // number beyond 32 bits saturates at the nearest limit.
    static std::int64_t contactIdFromText(std::string_view text);

    KTIdentifierValue identifier() override;

    // The name a list sorts by: the nick name, else the first address, else the
    // first phone number; empty when there is none.
    std::string sortKey() const;
    // The two sort keys regardless of letter case and diacritics; empty keys are
    // equal and come first. Negative, zero or positive, a strict weak ordering.
    int compare(const ExternalContact& other) const;
    // The same order on two sort keys, for every list of people from outside.
    static int compareSortKeys(const std::string& mine, const std::string& theirs);

    bool hasMail() const { return !mails().empty(); }
    bool hasPhone() const { return !phones().empty(); }
    // The sort key: what a list shows of the person.
    std::string description() override { return sortKey(); }

  private:
    std::mutex identifierMutex_;
    bool identifierFixed_ = false;  // under identifierMutex_
};

// The source of an import from a protocol network value.
class ContactSourceConverter {
  public:
    ContactSourceConverter() = delete;
    enum Source : std::int32_t { None = 0, AddressBook = 1, Facebook = 2, Google = 3 };
    // 1 and 2 stay; every other value, 3 included, gives 0.
    static std::int32_t contactSourceFromExternalNetwork(std::int32_t network);
};
