// The own profile against the stand-in: one load for early callers, the session's
// user id and presence, the pushes of the user's other sessions, the flush when the
// main connection closes; and the profiles of other users.
#include "core/connection/ConnectionErrors.h"
#include "core/managers/UserManager.h"
#include "core/model/PresenceType.h"
#include "core/model/UserProfile.h"
#include "core/repositories/ProfileRepository.h"
#include "core/requests/ProfileRequests.h"
#include "core/requests/ProfileResults.h"
#include "core/services/ProfileService.h"
#include "requests/Request.pb.h"
#include "tests/core/profiles/ProfilesFixture.h"

#include <gtest/gtest.h>

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;

// Follows the own profile from its first load, through changes made here and in a second session,
// to its loss when the main connection closes, and then loads the profiles of other users. Each
// test logs alice in itself, since the fixture's set-up does not. The service answers from its
// cache or starts a load, and pushes then alter the cached object that callers already hold. The
// server's journal shows how many requests were really sent, and the second session shows what the
// server has stored.
constexpr int kLoadOwnProfile = OMRequestRoot::kLoadOwnProfileRequestFieldNumber;

using OwnProfileTest = ProfilesFixture;

TEST_F(OwnProfileTest, TwoEarlyCallersCauseOneLoadAndReceiveTheSameResult) {
    logInAlice();
    auto service = object<ProfileService>();
    auto first = std::make_shared<RecordingRequestDelegate>();
    auto second = std::make_shared<RecordingRequestDelegate>();
    // Neither call finds a cached profile, and the second comes while the first load is still
    // under way, so it has to join that load.
    EXPECT_FALSE(service->loadProfile(first));
    EXPECT_FALSE(service->loadProfile(second));
    ASSERT_TRUE(runUntil([&] { return first->count() == 1 && second->count() == 1; }));

    EXPECT_EQ(server().journal().entriesOfKind(kLoadOwnProfile).size(), 1u);
    auto result = first->last().resultAs<OwnProfileLoadedResult>();
    ASSERT_TRUE(result);
    // Compares the pointers: both callers get the very same result object, not two equal ones.
    EXPECT_EQ(result, second->last().resultAs<OwnProfileLoadedResult>());
    EXPECT_EQ(first->last().identifier.requestType(), "LoadOwnProfile");
    auto cached = service->loadProfile(first);
    ASSERT_TRUE(cached);
    ASSERT_EQ(cached->size(), 1u);
    // The cache hands out the object that the result carried, so a later change to the profile is
    // seen by everyone who holds it.
    EXPECT_EQ(cached->front(), result->profile);
}

TEST_F(OwnProfileTest, IsTheSessionsUserAvailableUntilTheMainConnectionCloses) {
    logInAlice();
    auto service = object<ProfileService>();
    // A look-up that finds nothing also starts a load, which is how loadOwnProfile() sets one
    // going.
    EXPECT_FALSE(service->getOwnProfile()) << "nothing before the load";
    std::shared_ptr<UserProfile> profile = loadOwnProfile();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->userId(), KTGUID::guidRef(kAliceId));
    EXPECT_EQ(profile->identifier(), KTIdentifierValue(std::string(kAliceId)));
    EXPECT_EQ(profile->presence(), PresenceType::Available);
    EXPECT_EQ(profile->nickName(), "alice");
    ASSERT_EQ(profile->emails().size(), 1u);
    EXPECT_EQ(profile->emails()[0]->email(), kAliceLogin);
    EXPECT_TRUE(profile->emails()[0]->isDefault());

    server().closeUserConnections(wireId(kAliceId));
    // Asks the repository and not the service, because each look-up through the service would
    // start another load.
    ASSERT_TRUE(runUntil([&] { return !object<ProfileRepository>()->isLoaded(); }));
    EXPECT_FALSE(service->getOwnProfile());
    runFor(200ms);  // the look-up's load fails: nobody is logged in
    EXPECT_FALSE(service->getOwnProfile());

    logInAlice();
    // Logging in again does not bring the old profile back; it is missing until a new load ends.
    EXPECT_FALSE(service->getOwnProfile());
    std::shared_ptr<UserProfile> again = loadOwnProfile();
    ASSERT_TRUE(again);
    // The test still holds the old profile, so its address cannot have been reused, and different
    // pointers do mean different objects.
    EXPECT_NE(again, profile) << "loaded afresh";
}

TEST_F(OwnProfileTest, FollowsTheChangesOfTheUsersSecondSession) {
    logInAlice();
    std::shared_ptr<UserProfile> profile = loadOwnProfile();
    ASSERT_TRUE(profile);
    auto heard = std::make_shared<RecordingUpdateDelegate>();
    // Attached after the load, so that the counts below cover the pushed changes alone.
    profile->addDelegate(heard);
    auto other = secondSession();

    auto updated = other->request([](OMRequest& request) {
        auto* update =
            request.MutableExtension(OMRequestRoot::update_profile_request)->mutable_profile();
        update->set_nickname("ali");
        update->set_status("at work");
        update->set_city("Lyon");
    });
    ASSERT_TRUE(updated && updated->HasExtension(OMResponseRoot::ack_response));
    // Waiting for the nickname is enough for the other fields, as they come with the same push.
    ASSERT_TRUE(runUntil([&] { return profile->nickName() == "ali"; }));
    EXPECT_EQ(profile->status(), "at work");
    EXPECT_EQ(profile->city(), "Lyon");
    EXPECT_EQ(profile->emails().size(), 1u) << "the lists come with the profile";
    runFor(100ms);
    // Three fields changed, yet the delegate hears of them in one batch with one call. The wait
    // before this check would let a second batch show itself.
    EXPECT_EQ(heard->batches, 1);
    EXPECT_EQ(heard->calls(), 1u);

    auto avatar = other->request([](OMRequest& request) {
        request.MutableExtension(OMRequestRoot::update_avatar_request)->set_photo(png(8, 8));
    });
    ASSERT_TRUE(avatar && avatar->HasExtension(OMResponseRoot::avatar_updated_response));
    // The server picks the photo's id and answers the session that sent the picture. The first
    // session has to arrive at the same id through its push.
    auto photoId = KTGUID::guidWithData(
        avatar->GetExtension(OMResponseRoot::avatar_updated_response).photo_id());
    ASSERT_TRUE(runUntil([&] { return profile->photoId() == photoId; }));
    runFor(100ms);
    EXPECT_EQ(heard->batches, 2);
    EXPECT_EQ(heard->calls(), 2u);

    // Status 2 and 3 of the protocol are the client's Busy (3) and Away (2).
    for (auto [status, presence] : {std::pair{OM_PRESENCE_STATUS_BUSY, PresenceType::Busy},
                                    {OM_PRESENCE_STATUS_AWAY, PresenceType::Away},
                                    {OM_PRESENCE_STATUS_HIDDEN, PresenceType::Hidden}}) {
        // Counted afresh in each round, so that a round is judged by its own change and not by
        // those before it.
        const std::size_t before = heard->calls();
        // The init-captures here and below are needed because a lambda cannot capture a structured
        // binding by name before C++20.
        auto changed = other->request([status = status](OMRequest& request) {
            request.MutableExtension(OMRequestRoot::update_presence_request)
                ->set_presence_status(status);
        });
        ASSERT_TRUE(changed);
        EXPECT_TRUE(runUntil([&, presence = presence] { return profile->presence() == presence; }))
            << status;
        runFor(50ms);
        // Exactly one more call: a presence reported twice would give before + 2, and the short
        // wait leaves time for that.
        EXPECT_EQ(heard->calls(), before + 1);
    }
}

TEST_F(OwnProfileTest, AnUpdateStoresTheEditableFieldsAndNoPhotoAsZeroBytes) {
    logInAlice();
    auto profile = loadOwnProfile();
    ASSERT_TRUE(profile);
    // The check of the photo id below depends on this: the zero bytes have to come from a missing
    // photo.
    ASSERT_FALSE(profile->photoId());
    profile->setNickName("Ali");
    profile->setCompany("Acme");
    auto delegate = std::make_shared<RecordingRequestDelegate>();
    // The setters change the local object; this call is what sends the fields to the server.
    profile->sendUpdateRequest(delegate);
    ASSERT_TRUE(runUntil([&] { return delegate->count() == 1; }));
    ASSERT_TRUE(delegate->last().succeeded());

    auto sent = server().journal().entriesOfKind(OMRequestRoot::kUpdateProfileRequestFieldNumber);
    ASSERT_EQ(sent.size(), 1u);
    const OMProfile& wire =
        sent[0].request.GetExtension(OMRequestRoot::update_profile_request).profile();
    EXPECT_EQ(wire.nickname(), "Ali");
    EXPECT_EQ(wire.company(), "Acme");
    // A missing photo is sent as 16 zero bytes, the length of a GUID, and not as an empty field.
    EXPECT_EQ(wire.photo_id(), std::string(16, '\0'));

    // Reads the profile back through another session, so the company comes from the server and not
    // from the cache that was just edited.
    auto other = secondSession();
    auto loaded = other->request([](OMRequest& request) {
        // The request has no fields to fill in. Asking for the mutable extension is what makes it
        // present, and so tells the server which request this is.
        request.MutableExtension(OMRequestRoot::load_own_profile_request);
    });
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetExtension(OMResponseRoot::own_profile_loaded_response).profile().company(),
              "Acme");
}

TEST_F(OwnProfileTest, LoadsTheProfilesOfOtherUsers) {
    logInAlice();
    auto one = std::make_shared<LoadProfileRequest>();
    one->userId = KTGUID::guidRef(kBobId);
    auto loaded = dispatch(one);
    ASSERT_TRUE(loaded.succeeded());
    auto profile = loaded.resultAs<ProfileLoadedResult>()->profile;
    EXPECT_EQ(profile->userId(), KTGUID::guidRef(kBobId));
    EXPECT_EQ(profile->login(), kBobLogin);
    EXPECT_EQ(profile->nickName(), "bob");
    EXPECT_EQ(profile->presence(), PresenceType::Offline);
    EXPECT_TRUE(profile->emails().empty()) << "a contact's lists are not kept";

    auto several = std::make_shared<LoadProfilesRequest>();
    // The unknown id stands in the middle on purpose. Leaving it out must not disturb the order of
    // the others: three ids go in, and bob and alice come back at indexes 0 and 1.
    several->userIds = {wireId(kBobId), wireId("00000000-0000-4000-8000-000000000009"),
                        wireId(kAliceId)};
    auto both = dispatch(several);
    ASSERT_TRUE(both.succeeded());
    const auto& profiles = both.resultAs<ProfilesLoadedResult>()->profiles;
    ASSERT_EQ(profiles.size(), 2u) << "an unknown user is left out";
    EXPECT_EQ(profiles[0]->nickName(), "bob");
    EXPECT_EQ(profiles[1]->nickName(), "alice");

    // Asked for alone, an unknown user is a failure, whereas in a list it is just skipped.
    auto unknown = std::make_shared<LoadProfileRequest>();
    unknown->userId = KTGUID::random();
    auto none = dispatch(unknown);
    ASSERT_FALSE(none.succeeded());
    EXPECT_EQ(none.error->domain, RequestErrorDomain);
    EXPECT_EQ(none.error->code, static_cast<int>(RequestError::UnexpectedResponse));
}

}  // namespace
}  // namespace ombrel::testing
