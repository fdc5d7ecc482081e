// The contact model on its own: the two list orders are strict weak orderings over
// a mixed table, the conversions of protocol messages, and the contact events'
// keys and resend rule.
#include "core/model/Contact.h"
#include "core/model/ContactEvent.h"
#include "core/model/ExternalContact.h"
#include "core/model/Favorite.h"
#include "core/model/PresenceType.h"
#include "toolkit/KTGUID.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks over every pair and triple that `less` is irreflexive and asymmetric,
// transitive, and that its incomparability is transitive too.
template <typename T>
void expectStrictWeakOrdering(const std::vector<T>& items,
                              const std::function<bool(const T&, const T&)>& less) {
    // Each item is tried in each of the three places, so a table of ten gives a thousand triples
    // and the tables should stay small. EXPECT is used and not ASSERT, so one run reports every
    // broken pair or triple with its indices. An empty table passes without checking anything.
    const std::size_t n = items.size();
    for (std::size_t a = 0; a < n; ++a) {
        EXPECT_FALSE(less(items[a], items[a])) << "irreflexive at " << a;
        for (std::size_t b = 0; b < n; ++b) {
            if (less(items[a], items[b])) {
                EXPECT_FALSE(less(items[b], items[a])) << "asymmetric at " << a << ", " << b;
            }
            for (std::size_t c = 0; c < n; ++c) {
                if (less(items[a], items[b]) && less(items[b], items[c])) {
                    EXPECT_TRUE(less(items[a], items[c]))
                        << "transitive at " << a << ", " << b << ", " << c;
                }
                // Two items are equivalent when neither sorts before the other. Sorting relies on
                // this relation being transitive as well: if a ties with b and b ties with c, but
                // a sorts before c, the result depends on the order of the input.
                auto equivalent = [&](std::size_t x, std::size_t y) {
                    return !less(items[x], items[y]) && !less(items[y], items[x]);
                };
                if (equivalent(a, b) && equivalent(b, c)) {
                    EXPECT_TRUE(equivalent(a, c))
                        << "equivalence at " << a << ", " << b << ", " << c;
                }
            }
        }
    }
}

// Every contact gets a fresh random id, so table rows never share an identity, and an expected tie
// also shows that ids do not decide the order. Without a profilePresence no profile is attached,
// and the contact's own presence is the one set here.
std::shared_ptr<Contact> contact(const std::string& nick, std::int32_t presence,
                                 std::optional<std::int32_t> profilePresence = std::nullopt) {
    auto made = std::make_shared<Contact>();
    made->setUserId(KTGUID::random());
    made->setNickName(nick);
    if (profilePresence) {
        auto profile = std::make_shared<Profile>();
        profile->setPresence(*profilePresence);
        made->setProfile(profile);
    }
    // Setting the contact's presence also writes it into an attached profile, as
    // ProtocolContactAndPresence checks. For contact("bob", Busy, Available) this line leaves Busy
    // in both places, which is why the profile's value has to be set once more afterwards.
    made->setPresence(presence);
    if (profilePresence) {
        // The profile keeps a presence of its own, set after the contact's.
        made->profile()->setPresence(*profilePresence);
    }
    return made;
}

// No id is set here, so these contacts are told apart by nick name, mails and phones alone.
std::shared_ptr<ExternalContact> external(const std::string& nick, std::vector<std::string> mails,
                                          std::vector<std::string> phones) {
    auto made = std::make_shared<ExternalContact>();
    made->setNickName(nick);
    made->setMails(std::move(mails));
    made->setPhones(std::move(phones));
    return made;
}

TEST(ContactOrderTest, BothOrdersOfContactsAreStrictWeakOrderings) {
    using P = PresenceType;
    // The rows mix names that differ in case or accent, empty names, and profile presences that
    // contradict the contact's own. These are the places where a comparison that treats its two
    // sides differently would lose symmetry or transitivity.
    std::vector<std::shared_ptr<Contact>> table = {
        contact("anna", P::Offline),
        contact("Anna", P::Hidden),
        contact("Ánna", P::Available),
        contact("bob", P::Busy, P::Available),
        contact("", P::Offline),
        contact("", P::Hidden, P::Offline),
        contact("carl", P::Away),
        contact("carl", P::Hidden, P::Busy),
        contact("Zoë", P::Offline, P::Hidden),
        contact("zoe", P::Available, P::Offline),
    };
    // The lambda turns the three-way result into a "less" predicate. The item type is spelled out
    // because a lambda cannot be matched to std::function during template deduction, so the call
    // would not compile without it.
    expectStrictWeakOrdering<std::shared_ptr<Contact>>(
        table, [](const auto& a, const auto& b) { return a->compare(*b) < 0; });
    expectStrictWeakOrdering<std::shared_ptr<Contact>>(
        table, [](const auto& a, const auto& b) { return a->compareOnlineFirst(*b) < 0; });

    // Offline and Hidden rank alike, so nick names decide between them.
    EXPECT_LT(contact("anna", P::Hidden)->compareOnlineFirst(*contact("bob", P::Offline)), 0);
    // Hidden stays on the left while the names are swapped. If Hidden ranked before Offline the
    // previous check would still pass, but this one would turn negative, so the tie is proved by
    // the two together.
    EXPECT_GT(contact("bob", P::Hidden)->compareOnlineFirst(*contact("anna", P::Offline)), 0);
    // A profile's presence counts over the contact's own.
    EXPECT_LT(
        contact("zed", P::Offline, P::Available)->compareOnlineFirst(*contact("ann", P::Away)), 0);
    // Case and accent are both ignored, so "Ánna" and "anna" give 0 although their ids differ.
    // Zero therefore means the same place in the list, not the same contact.
    EXPECT_EQ(contact("Ánna", P::Busy)->compare(*contact("anna", P::Busy)), 0);
}

TEST(ContactOrderTest, ExternalContactsSortByTheSameKeyOnBothSides) {
    // Nick names, mails and phones all appear as possible keys, including a mail list whose first
    // entry is empty. The checks below address rows by index, so a new row belongs at the end.
    std::vector<std::shared_ptr<ExternalContact>> table = {
        external("", {}, {}),
        external("", {}, {}),
        external("", {"bea@example.org"}, {}),
        external("", {}, {"+33 1 23"}),
        external("", {"", "late@example.org"}, {"+1"}),
        external("Bea@example.org", {}, {}),
        external("ălan", {"zed@example.org"}, {}),
        external("Alan", {}, {"+44"}),
        external("zed", {}, {}),
    };
    expectStrictWeakOrdering<std::shared_ptr<ExternalContact>>(
        table, [](const auto& a, const auto& b) { return a->compare(*b) < 0; });

    // An empty key comes first in both orders; an address counts as the key.
    EXPECT_LT(table[0]->compare(*table[8]), 0);
    // Both directions are checked because a comparison that looks for an empty key on one side
    // only could answer "less" both ways.
    EXPECT_GT(table[8]->compare(*table[0]), 0);
    // Two contacts with no name, mail or phone tie. If each came before the other, asymmetry would
    // break.
    EXPECT_EQ(table[0]->compare(*table[1]), 0);
    EXPECT_EQ(table[2]->compare(*table[5]), 0);
    // "ălan" and "Alan" tie by name, and the mail of one and the phone of the other do not break
    // the tie.
    EXPECT_EQ(table[6]->compare(*table[7]), 0);
}

TEST(ExternalContactTest, TheIdTextReadsAsASaturatedThirtyTwoBitNumber) {
    struct Case {
        const char* text;
        std::int64_t id;
    };
    // Leading blanks and a sign are accepted, and reading stops at the first character that is no
    // digit. Text without a leading number gives 0, so a result of 0 does not show whether a
    // number was there. 2147483648 is one above the largest value and is held at 2147483647
    // instead of wrapping to a negative number.
    const Case cases[] = {
        {"42abc", 42},
        {"  -17", -17},
        {"+8", 8},
        {"abc", 0},
        {"", 0},
        {"2147483647", 2147483647},
        {"2147483648", std::numeric_limits<std::int32_t>::max()},
        {"99999999999999999999999", std::numeric_limits<std::int32_t>::max()},
        {"-99999999999999999999999", std::numeric_limits<std::int32_t>::min()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExternalContact::contactIdFromText(c.text), c.id) << c.text;
    }
}

TEST(ExternalContactTest, ConversionAndSourceValues) {
    KTGUID id = KTGUID::random();
    auto message = OMExternalContact::builder()
                       .setNickName("Dora")
                       .addEmail("dora@example.org")
                       .addPhoneNumber("+4930")
                       .setId("7x")
                       .setGuid(KTGUID::dataWithGUID(id))
                       .build();
    auto made =
        ExternalContact::fromProtocolExternalContact(*message, std::make_shared<ExternalContact>());
    // The message carries the id as bytes, the identifier as text. It is a variant, and std::get
    // throws if it holds anything but a string.
    EXPECT_EQ(std::get<std::string>(made->identifier()), id.string());
    // The external id "7x" is cut at its first non-digit, by the rule of the test above.
    EXPECT_EQ(made->contactId(), 7);
    EXPECT_TRUE(made->hasMail());
    EXPECT_TRUE(made->hasPhone());

    // Without an external id there is no identifier, so no repository keeps it.
    auto anonymous = ExternalContact::fromProtocolExternalContact(
        *OMExternalContact::builder().setGuid(std::string(16, '\0')).build(),
        std::make_shared<ExternalContact>());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(anonymous->identifier()));

    // Networks 0, 1 and 2 keep their number, while 3 and 7 fall back to source 0. The first pair
    // names its type so that the list has an element type; the bare braces after it convert to
    // that.
    for (auto [network, source] : {std::pair{0, 0}, {1, 1}, {2, 2}, {3, 0}, {7, 0}}) {
        EXPECT_EQ(ContactSourceConverter::contactSourceFromExternalNetwork(network), source);
    }
}

TEST(ContactTest, ProtocolContactAndPresence) {
    KTGUID id = KTGUID::random();
    KTGUID group = KTGUID::random();
    auto message = OMContact::builder()
                       .setUserId(KTGUID::dataWithGUID(id))
                       .setLogin("eve@example.org")
                       .setNickname("eve")
                       .setPresenceStatus(OM_PRESENCE_STATUS_BUSY)
                       .setGroupId(OMGroupId::builder()
                                       .setId(KTGUID::dataWithGUID(group))
                                       .setType(OM_GROUP_TYPE_USER_GROUP)
                                       .build())
                       .build();
    auto made = Contact::contactWithProtocolContact(*message, std::make_shared<Contact>());
    EXPECT_EQ(std::get<std::string>(made->identifier()), id.string());
    EXPECT_EQ(made->login(), "eve@example.org");
    // The protocol's busy is the client's away's number and the other way round.
    EXPECT_EQ(made->presence(), PresenceType::toPresenceType(OM_PRESENCE_STATUS_BUSY));
    EXPECT_EQ(made->groupId()->type(), 5);
    EXPECT_EQ(made->groupId()->grpId(), group);
    // The nick name is the description while no first or last name is known, even though a login
    // is set. Once the profile below brings names, they take over, joined by a space.
    EXPECT_EQ(made->description(), "eve");

    auto profile = std::make_shared<Profile>();
    profile->setFirstName("Eve");
    profile->setLastName("E");
    made->setProfile(profile);
    // The profile was given no presence of its own, so Away can reach it only through the contact.
    made->setPresence(PresenceType::Away);
    EXPECT_EQ(profile->presence(), PresenceType::Away);
    EXPECT_EQ(made->description(), "Eve E");

    auto zero = Contact::fromProtocolShortprofile(
        *OMShortProfile::builder().setUserId(std::string(16, '\0')).build(),
        std::make_shared<Contact>());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(zero->identifier()));
}

TEST(ContactEventTest, KeysResendRuleAndTexts) {
    KTGUID member = KTGUID::random();
    auto invited = ReceivedContactEvent::fromInvitationProtocol(
        *OMContactInvitedEvent::builder()
             .setUtcTimestamp(1500)
             .setContact(OMShortProfile::builder()
                             .setUserId(KTGUID::dataWithGUID(member))
                             .setNickname("max")
                             .build())
             .build(),
        std::make_shared<ReceivedContactEvent>(), std::make_shared<ShortProfile>());
    // The event is keyed by the person who invites, so another invitation from the same member
    // would have the same identifier.
    EXPECT_EQ(std::get<std::string>(invited->identifier()), member.string());
    EXPECT_EQ(invited->contactType(), ContactEvent::Pending);
    // The timestamp counts milliseconds: 1500 is one and a half seconds after the epoch, where
    // seconds would make it 25 minutes.
    EXPECT_EQ(invited->date().time_since_epoch(), std::chrono::milliseconds(1500));
    EXPECT_EQ(invited->profile()->nickName(), "max");

    auto byMail = RequestedByMailContactEvent::fromProtocol(
        *OMContactRequestedByMailEvent::builder().setContactMail("x@example.org").build(),
        std::make_shared<RequestedByMailContactEvent>());
    // A request by mail knows no member id, so the address itself is the key.
    EXPECT_EQ(std::get<std::string>(byMail->identifier()), "x@example.org");

    // One fixed time serves all the checks. Reading the clock again for each call would move the
    // limit and make the exact seven-day case meaningless.
    const auto now = std::chrono::system_clock::now();
    byMail->setDate(KTDateAdditions::datewithAppendingDays(now, -7));
    EXPECT_TRUE(byMail->canResend(now));
    // canResend keeps its answer and lastCanResend returns it without a new time, so it is only as
    // fresh as the last canResend call. The limit is inclusive: exactly seven days allows a
    // resend, six days and 23 hours does not.
    EXPECT_TRUE(byMail->lastCanResend());
    byMail->setDate(KTDateAdditions::datewithAppendingDays(now, -7) + std::chrono::hours(1));
    EXPECT_FALSE(byMail->canResend(now));
    EXPECT_FALSE(byMail->lastCanResend());

    EXPECT_EQ(ContactEvent::typetoString(1), "Invitation accepted");
    EXPECT_EQ(ContactEvent::typetoString(2), "Invitation declined");
    EXPECT_EQ(ContactEvent::typetoString(0), "");
    EXPECT_EQ(ContactEvent::typetoString(3), "");
}

TEST(FavoriteTest, ProtocolTypesIdsAndStartupItems) {
    std::vector<KTGUID> ids = {KTGUID::random(), KTGUID::random(), KTGUID::random()};
    auto builder = OMFavorite::builder();
    builder.setType(OM_FAVORITE_TYPE_2);
    for (const KTGUID& id : ids) {
        builder.addIds(KTGUID::dataWithGUID(id));
    }
    auto favorite =
        Favorite::favoriteWithProtocolFavorite(*builder.build(), std::make_shared<Favorite>());
    // Protocol and client numbers differ: OM_FAVORITE_TYPE_2 arrives as 1, and protocol number 1
    // reads as 0 below. A raw protocol number must not be stored as the type.
    EXPECT_EQ(favorite->type(), 1);
    // This has to stop the test, since the loop would read past the end of a shorter list. The
    // loop then checks that the ids keep the order of the message.
    ASSERT_EQ(favorite->contactIds().size(), 3U);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(favorite->contactIds()[i], ids[i].string());
    }
    EXPECT_EQ(Favorite::typeWithProtocolType(1), 0);
    EXPECT_EQ(Favorite::typeWithProtocolType(9), 4);

    auto startup = Favorite::startupItems();
    ASSERT_EQ(startup.size(), 2U);
    EXPECT_EQ(startup[0]->type(), 3);
    EXPECT_EQ(startup[1]->type(), 2);
    // Distinct identifiers let both startup items live in one store keyed by identifier.
    EXPECT_NE(startup[0]->identifier(), startup[1]->identifier());
}

}  // namespace
