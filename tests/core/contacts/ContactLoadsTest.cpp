// The loads after a new log-in (contacts with their profiles, contact events,
// favourites) and their failures, the member search, and the moves between groups.
#include "core/model/Favorite.h"
#include "core/model/Group.h"
#include "core/model/Groups.h"
#include "core/model/PaginatedSearch.h"
#include "core/repositories/FavoriteRepository.h"
#include "core/repositories/GroupRepository.h"
#include "core/repositories/ProfileRepository.h"
#include "core/requests/ContactResults.h"
#include "core/services/GroupService.h"
#include "core/services/ProfileService.h"
#include "requests/Request.pb.h"
#include "server/ServerScript.h"
#include "tests/core/contacts/TwoClientsFixture.h"

#include <optional>
#include <string>
#include <vector>

namespace ombrel::testing {
namespace {

using Root = OMRequestRoot;

class ContactLoadsTest : public TwoClientsFixture {
  protected:
    // Counts over the whole journal, so a test that cares about new requests compares with an
    // earlier count.
    std::size_t requestsOfKind(int kind) { return server().journal().entriesOfKind(kind).size(); }

    // As the managers do when the main connection closes.
    static void flush(Client& client) {
        client.contactRepository->flush();
        client.eventRepository->flush();
        client.object<FavoriteRepository>()->flush();
    }

    static std::shared_ptr<const OMFavorite> favorite(OMFavoriteType type,
                                                      const std::vector<std::string>& wireIds) {
        auto builder = OMFavorite::builder();
        builder.setType(type);
        for (const auto& id : wireIds) {
            builder.addIds(id);
        }
        return builder.build();
    }
};

TEST_F(ContactLoadsTest, ContactsLoadWithTheirGroupsAndThenTheirProfilesInOneRequest) {
    makeContacts();
    // Drops what makeContacts() left in the repositories, so that the preload has to ask the
    // server.
    flush(alice);
    // Taken after the set-up, so that the check at the end counts only the profile requests of the
    // preload.
    const std::size_t profileLoads = requestsOfKind(Root::kLoadProfileRequestFieldNumber);

    alice.contacts->preloadData();
    // A contact can be there before its profile, which comes with a later request, so the wait
    // covers both.
    ASSERT_TRUE(
        runUntil([&] { return alice.contact(kBobId) && alice.contact(kBobId)->profile(); }));
    auto bobAtAlice = alice.contact(kBobId);
    EXPECT_EQ(bobAtAlice->groupId()->type(), Groups::Default);
    EXPECT_EQ(bobAtAlice->login(), kBobLogin);
    EXPECT_EQ(bobAtAlice->profile()->firstName(), "Bob");
    EXPECT_EQ(bobAtAlice->profile()->userId(), guid(kBobId));
    EXPECT_EQ(bobAtAlice->description(), "Bob B");
    EXPECT_EQ(requestsOfKind(Root::kLoadProfileRequestFieldNumber), profileLoads + 1);
}

TEST_F(ContactLoadsTest, ContactEventsLoadUnderTheirKeysAndAReceivedRequestWinsOverASentOne) {
    alice.contacts->addContact(guid(kBobId), alice.delegate);
    ASSERT_TRUE(runUntil([&] { return bob.event(kAliceId) != nullptr; }));
    // Bob asks Alice although her request already reached him. The server then holds two events
    // between them: one that Alice sent and one that she received.
    bob.contacts->addContact(guid(kAliceId), bob.delegate);
    ASSERT_TRUE(runUntil([&] { return bob.delegate->count() >= 3; }));
    flush(alice);

    auto loaded = std::make_shared<RecordingRequestDelegate>();
    // Returns no value because the flush left nothing to answer from; the result comes later
    // through the delegate.
    EXPECT_FALSE(alice.object<EventService>()->loadContactEvents(loaded));
    ASSERT_TRUE(runUntil([&] { return loaded->count() == 1; }));
    auto result = loaded->last().resultAs<ContactEventsLoadedResult>();
    ASSERT_TRUE(result);
    // Together with the five at() calls below, which throw on a missing key, this shows that
    // exactly these keys are present, the empty ones included.
    EXPECT_EQ(result->events.size(), 5U);
    EXPECT_EQ(result->events.at("EVENTS_INVITATION").size(), 1U);
    EXPECT_EQ(result->events.at("EVENTS_REQUESTED").size(), 1U);
    EXPECT_TRUE(result->events.at("EVENTS_ACCEPTED").empty());
    EXPECT_TRUE(result->events.at("REQUESTED_BY_MAIL").empty());
    EXPECT_TRUE(result->events.at("EXTERNAL_REQUESTED").empty());
    // Both events concern Bob, but Alice's lookup by his id gives one. The cast succeeds only if
    // that one is the received request.
    auto kept = std::dynamic_pointer_cast<ReceivedContactEvent>(alice.event(kBobId));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->profile()->nickName(), "bob");
}

TEST_F(ContactLoadsTest, FavouritesResolveToStoredContactsAndEmptyOnesDropOut) {
    makeContacts();
    // A random id that matches no contact. The first favourite keeps Bob and loses this id; the
    // second has nothing else and disappears, so two favourites sent become one.
    const std::string unknown = KTGUID::dataWithGUID(KTGUID::random());
    server().setFavorites(wireId(kAliceId),
                          {*favorite(OM_FAVORITE_TYPE_1, {unknown, wireId(kBobId)}),
                           *favorite(OM_FAVORITE_TYPE_2, {unknown})});
    auto loaded = std::make_shared<RecordingRequestDelegate>();
    EXPECT_FALSE(alice.contacts->loadFavorites(loaded));
    ASSERT_TRUE(runUntil([&] { return loaded->count() == 1; }));
    // The second call gets the list directly as its return value, since the first one has filled
    // the repository.
    auto favorites = alice.contacts->loadFavorites(loaded);
    ASSERT_TRUE(favorites);
    ASSERT_EQ(favorites->size(), 1U);
    // The local type counts from zero: OM_FAVORITE_TYPE_1 becomes 0 here, and OM_FAVORITE_TYPE_2
    // becomes 1 after the push below.
    EXPECT_EQ(favorites->front()->type(), 0);
    ASSERT_EQ(favorites->front()->contacts().size(), 1U);
    // Expects the stored contact object itself, not a copy with equal fields.
    EXPECT_EQ(favorites->front()->contacts().front(), alice.contact(kBobId));

    // The favourites pushed later replace the loaded ones.
    OMPushUp push;
    *push.MutableExtension(OMPushUpRoot::favorites_updated_push_up)->add_favorites() =
        *favorite(OM_FAVORITE_TYPE_2, {wireId(kBobId)});
    server().pushToUser(wireId(kAliceId), push);
    // Nothing tells the delegate when the push has been handled, so the list is read again until
    // it shows the new type.
    ASSERT_TRUE(runUntil([&] {
        auto now = alice.contacts->loadFavorites(loaded);
        return now && now->size() == 1 && now->front()->type() == 1;
    }));
}

// Takes each kind of load through the same steps: two callers during one failing request, a new
// load that succeeds, and a last call answered from the repository.
TEST_F(ContactLoadsTest, AFailedLoadTellsItsCallersAndTheNextUseLoadsAgain) {
    struct Case {
        int kind;
        // Returns whether the load had its value at once; false means that the answer will come
        // through the delegate.
        std::function<bool(Client&, const std::shared_ptr<RecordingRequestDelegate>&)> load;
    };
    const Case cases[] = {
        {Root::kLoadContactsRequestFieldNumber,
         [](Client& c, const auto& d) { return c.contacts->loadContacts(d).has_value(); }},
        {Root::kLoadContactEventsRequestFieldNumber,
         [](Client& c, const auto& d) {
             return c.object<EventService>()->loadContactEvents(d).has_value();
         }},
        {Root::kLoadFavoritesRequestFieldNumber,
         [](Client& c, const auto& d) { return c.contacts->loadFavorites(d).has_value(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Without an empty repository the load could be answered locally and would never meet the
        // scripted error.
        flush(alice);
        ombrel::server::RequestAction failure;
        failure.kind = ombrel::server::RequestAction::Kind::Error;
        failure.error.MutableExtension(OMResponseRoot::transient_error_response);
        // Only one request fails. If the second caller below sent a request of its own, that one
        // would succeed and the check on `second` would not hold, so both must be waiting for the
        // same request.
        failure.times = 1;
        server().script().set(c.kind, failure);

        auto first = std::make_shared<RecordingRequestDelegate>();
        auto second = std::make_shared<RecordingRequestDelegate>();
        EXPECT_FALSE(c.load(alice, first));
        EXPECT_FALSE(c.load(alice, second));
        ASSERT_TRUE(runUntil([&] { return first->count() == 1 && second->count() == 1; }));
        EXPECT_FALSE(first->last().succeeded());
        EXPECT_FALSE(second->last().succeeded());

        auto again = std::make_shared<RecordingRequestDelegate>();
        // Still no value: the failure must not be stored as an empty result. This load goes to the
        // server again, where the single error is used up.
        EXPECT_FALSE(c.load(alice, again));
        ASSERT_TRUE(runUntil([&] { return again->count() == 1; }));
        EXPECT_TRUE(again->last().succeeded());
        EXPECT_TRUE(c.load(alice, again));
    }
}

TEST_F(ContactLoadsTest, SearchAsksTheFirstPageOfFiveAndLeavesTheProfileCacheAlone) {
    // Loads Alice's own profile first, so that the cache holds exactly one entry. The size check
    // at the end would notice if a search added the members it found.
    auto ownProfile = alice.object<ProfileService>();
    ownProfile->getOwnProfile();
    auto profiles = alice.object<ProfileRepository>();
    ASSERT_TRUE(runUntil([&] { return profiles->isLoaded(); }));

    alice.contacts->searchByFullname("BO", alice.delegate);
    ASSERT_TRUE(runUntil([&] { return alice.delegate->count() >= 3; }));
    auto result = alice.delegate->last().resultAs<SearchContactsResult>();
    ASSERT_TRUE(result && result->paginatedSearch);
    const PaginatedSearch& page = *result->paginatedSearch;
    // Pages count from one for the caller and from zero on the wire: this first page went out as
    // page_id 0, as the journal shows below.
    EXPECT_EQ(page.currentPage, 1);
    EXPECT_EQ(page.pageSize, 5);
    EXPECT_EQ(page.totalCount, 1);
    EXPECT_EQ(page.fullName, "BO");
    ASSERT_EQ(page.profiles.size(), 1U);
    EXPECT_EQ(page.profiles.front()->nickName(), "bob");

    auto asked = server().journal().entriesOfKind(Root::kSearchContactsRequestFieldNumber);
    ASSERT_EQ(asked.size(), 1U);
    const auto& search = asked.front().request.GetExtension(Root::search_contacts_request);
    EXPECT_EQ(search.page_id(), 0);
    EXPECT_EQ(search.page_length(), 5);

    // Whatever page size is asked, the page says 5.
    auto request = std::make_shared<SearchContactsRequest>();
    request->fullName = "b";
    request->pageSize = 10;
    // A zero-based index in spite of its name: 2 comes back as currentPage 3.
    request->pageCount = 2;
    alice.contacts->processAsyncRequest(request, alice.delegate);
    ASSERT_TRUE(runUntil([&] { return alice.delegate->count() >= 4; }));
    auto later = alice.delegate->last().resultAs<SearchContactsResult>();
    ASSERT_TRUE(later);
    EXPECT_EQ(later->paginatedSearch->pageSize, 5);
    EXPECT_EQ(later->paginatedSearch->currentPage, 3);
    EXPECT_TRUE(later->paginatedSearch->profiles.empty());

    // Still only Alice's own profile: Bob was found by the search but not stored.
    EXPECT_EQ(profiles->getAllObjects().size(), 1U);
    EXPECT_EQ(profiles->objectWithId(std::string(kBobId)), nullptr);
}

TEST_F(ContactLoadsTest, SearchByMailAnswersTheMemberOrAnEmptyProfile) {
    auto profiles = alice.object<ProfileRepository>();
    struct Case {
        const char* mail;
        // No value stands for a mail address that belongs to no member. The search still succeeds
        // then, with a profile whose id and names are empty.
        std::optional<std::string> userId;
        std::string nickName;
    };
    const std::vector<Case> cases = {
        {kBobLogin, std::string(kBobId), "bob"},
        {"nobody@example.org", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mail);
        // The delegate keeps the answers of earlier cases, so the wait is for one more than
        // before, not for a fixed number.
        const std::size_t heard = alice.delegate->count();
        alice.contacts->searchByMail(c.mail, alice.delegate);
        ASSERT_TRUE(runUntil([&] { return alice.delegate->count() > heard; }));
        auto result = alice.delegate->last().resultAs<SearchContactResult>();
        ASSERT_TRUE(result && result->user);
        const ShortProfile& user = *result->user;
        EXPECT_EQ(KTGUID::stringWithCFUUIDRef(user.userId()), c.userId);
        EXPECT_EQ(user.nickName(), c.nickName);
        EXPECT_EQ(user.firstName(), c.userId ? "Bob" : "");
        auto asked =
            server().journal().entriesOfKind(Root::kSearchContactByLoginRequestFieldNumber);
        // The journal grows with each case, so the last entry is the request of this one.
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().request.GetExtension(Root::search_contact_by_login_request).login(),
                  c.mail);
    }
    EXPECT_EQ(profiles->objectWithId(std::string(kBobId)), nullptr);
}

// Puts Bob into a user group, lets the server report that group as removed, and checks that he
// returns to the default group with a single request to the server.
TEST_F(ContactLoadsTest, AGroupDeletedElsewhereMovesEachOfItsContactsOnce) {
    makeContacts();
    auto groups = alice.object<GroupRepository>();
    alice.object<GroupService>()->loadGroups(alice.delegate);
    ASSERT_TRUE(runUntil([&] { return groups->isLoaded(); }));
    const KTGUID groupGuid = KTGUID::random();
    // The group goes straight into the repository and onto the contact, so that the set-up adds no
    // group change to the journal.
    auto group = alice.object<Group>();
    group->setGroupId(GroupId::withKind(Groups::User, groupGuid));
    group->setName("Work");
    groups->addObject(group);
    alice.contact(kBobId)->setGroupId(GroupId::withKind(Groups::User, groupGuid));
    // Services that screens hold: none of them moves the contacts a second time.
    std::vector<std::shared_ptr<ContactService>> screens = {alice.object<ContactService>(),
                                                            alice.object<ContactService>()};

    OMPushUp push;
    push.MutableExtension(OMPushUpRoot::own_group_removed_push_up)
        ->set_group_id(KTGUID::dataWithGUID(groupGuid));
    server().pushToUser(wireId(kAliceId), push);
    ASSERT_TRUE(
        runUntil([&] { return alice.contact(kBobId)->groupId()->type() == Groups::Default; }));
    // The local move can show before a duplicate request reaches the server. The extra time gives
    // such a request the chance to appear in the journal, where the next check would count it.
    runFor(std::chrono::milliseconds(200));
    auto moves = server().journal().entriesOfKind(Root::kChangeContactGroupRequestFieldNumber);
    ASSERT_EQ(moves.size(), 1U);
    const auto& move = moves.front().request.GetExtension(Root::change_contact_group_request);
    // The one request names just Bob and the default group, so no other contact was moved along
    // with him.
    ASSERT_EQ(move.contact_id_size(), 1);
    EXPECT_EQ(move.contact_id(0), wireId(kBobId));
    EXPECT_EQ(move.group_id().type(), OM_GROUP_TYPE_DEFAULT);
    EXPECT_EQ(groups->objectWithId(groupGuid.string()), nullptr);
}

// The group id is never added to Alice's repository, so the contact can get its group only from
// the id and type in the push.
TEST_F(ContactLoadsTest, AGroupChangeNamingAnUncachedGroupKeepsThePushedGroup) {
    makeContacts();
    const KTGUID groupGuid = KTGUID::random();
    OMPushUp push;
    auto* changed = push.MutableExtension(OMPushUpRoot::own_contact_group_changed_push_up);
    changed->add_contact_id(wireId(kBobId));
    changed->mutable_group_id()->set_id(KTGUID::dataWithGUID(groupGuid));
    changed->mutable_group_id()->set_type(OM_GROUP_TYPE_USER_GROUP);
    server().pushToUser(wireId(kAliceId), push);
    ASSERT_TRUE(runUntil([&] {
        auto group = alice.contact(kBobId)->groupId();
        // Waits for the id and not just for some group, since Bob already has one from
        // makeContacts().
        return group && group->grpId() == groupGuid;
    }));
    // The type must come from the push as well; falling back to the default group would lose it.
    EXPECT_EQ(alice.contact(kBobId)->groupId()->type(), Groups::User);
}

}  // namespace
}  // namespace ombrel::testing
