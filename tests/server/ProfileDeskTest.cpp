// The stand-in's profiles, avatars, addresses and groups: a change reaches the
// user's other sessions and, for the profile and the avatar, the user's contacts;
// avatars are downloaded without a log-in.
#include "server/ProfileDesk.h"
#include "tests/server/ServerFixture.h"

#include <gtest/gtest.h>

namespace ombrel::testing {
namespace {

using Root = OMRequestRoot;

class ProfileDeskTest : public ServerFixture {
  protected:
    // Contacts take two steps in this order: the asker subscribes to the accepter, then the
    // accepter accepts, naming the asker. Note the order of the ids, the accepter's before the
    // asker's; both are strings, so the compiler would not notice a swap.
    void makeContacts(TestClient& asker, TestClient& accepter, const std::string& accepterId,
                      const std::string& askerId) {
        ASSERT_TRUE(asker.request([&](OMRequest& r) {
            r.MutableExtension(Root::contact_subscription_request)->set_contact_id(accepterId);
        }));
        ASSERT_TRUE(accepter.request([&](OMRequest& r) {
            r.MutableExtension(Root::accept_contact_subscription_request)->set_contact_id(askerId);
        }));
    }
};

TEST_F(ProfileDeskTest, ChangesReachTheOtherSessionsAndTheContacts) {
    auto alice = loggedIn(kAliceLogin, kAlicePassword);
    auto bob = loggedIn(kBobLogin, kBobPassword);
    ASSERT_NO_FATAL_FAILURE(makeContacts(*alice, *bob, bobId, aliceId));
    // A second session of the same account, the one that should be told of changes made in the
    // first. It has to be open before the changes below.
    auto aliceElsewhere = loggedIn(kAliceLogin, kAlicePassword);

    auto updated = alice->request([](OMRequest& r) {
        r.MutableExtension(Root::update_profile_request)->mutable_profile()->set_city("Lyon");
    });
    ASSERT_TRUE(updated && updated->HasExtension(OMResponseRoot::ack_response));
    auto own = aliceElsewhere->waitForPush(OMPushUpRoot::kOwnProfileUpdatedPushUpFieldNumber);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->GetExtension(OMPushUpRoot::own_profile_updated_push_up).profile().city(),
              "Lyon");
    auto seen = bob->waitForPush(OMPushUpRoot::kProfileUpdatedPushUpFieldNumber);
    ASSERT_TRUE(seen);
    // The contact's push is checked for whose profile changed, while the user's own session above
    // is checked for the new value.
    EXPECT_EQ(seen->GetExtension(OMPushUpRoot::profile_updated_push_up).user_id(), aliceId);

    auto avatar = alice->request([](OMRequest& r) {
        // Any bytes will do, since they are only compared with what is downloaded later.
        r.MutableExtension(Root::update_avatar_request)->set_photo("image bytes");
    });
    ASSERT_TRUE(avatar && avatar->HasExtension(OMResponseRoot::avatar_updated_response));
    // This id ties the rest together: both pushes must carry it, and the download asks for it.
    const std::string photoId =
        avatar->GetExtension(OMResponseRoot::avatar_updated_response).photo_id();
    auto ownAvatar = aliceElsewhere->waitForPush(OMPushUpRoot::kOwnAvatarUpdatedPushUpFieldNumber);
    ASSERT_TRUE(ownAvatar);
    EXPECT_EQ(ownAvatar->GetExtension(OMPushUpRoot::own_avatar_updated_push_up).photo_id(),
              photoId);
    auto contactAvatar = bob->waitForPush(OMPushUpRoot::kAvatarUpdatedPushUpFieldNumber);
    ASSERT_TRUE(contactAvatar);
    EXPECT_EQ(contactAvatar->GetExtension(OMPushUpRoot::avatar_updated_push_up).photo_id(),
              photoId);

    // A new connection that never logs in, so the photo id alone must be enough to get the image.
    auto anonymous = connect();
    auto downloaded = anonymous->request([&](OMRequest& r) {
        r.MutableExtension(Root::load_avatar_request)->set_photo_id(photoId);
    });
    ASSERT_TRUE(downloaded && downloaded->HasExtension(OMResponseRoot::avatar_loaded_response));
    EXPECT_EQ(downloaded->GetExtension(OMResponseRoot::avatar_loaded_response).photo(),
              "image bytes");

    ASSERT_TRUE(alice->request([](OMRequest& r) {
        r.MutableExtension(Root::update_presence_request)
            ->set_presence_status(OM_PRESENCE_STATUS_AWAY);
    }));
    // Only the user's own other session is checked for the presence change, not the contact.
    auto presence = aliceElsewhere->waitForPush(OMPushUpRoot::kOwnPresenceUpdatedPushUpFieldNumber);
    ASSERT_TRUE(presence);
    EXPECT_EQ(presence->GetExtension(OMPushUpRoot::own_presence_updated_push_up).presence_status(),
              OM_PRESENCE_STATUS_AWAY);
}

TEST_F(ProfileDeskTest, RefusesWhatItCannotKeep) {
    auto alice = loggedIn(kAliceLogin, kAlicePassword);
    // Each case pairs a request with the field number of the error extension it must bring. They
    // run in order on one session, so a refusal must also leave that session usable for the next.
    const struct {
        const char* what;
        std::function<void(OMRequest&)> fill;
        int error;
    } cases[] = {
        {"an invalid address",
         [](OMRequest& r) { r.MutableExtension(Root::add_email_request)->set_email("no address"); },
         OMResponseRoot::kInvalidEmailErrorResponseFieldNumber},
        {"an address not of the account",
         [](OMRequest& r) {
             // Well formed, unlike the address in the first case, so the refusal is about the
             // account and not about the syntax.
             r.MutableExtension(Root::remove_email_request)->set_email("x@example.org");
         },
         OMResponseRoot::kNotFoundErrorResponseFieldNumber},
        {"a wrong SMS code",
         [](OMRequest& r) {
             auto* validate = r.MutableExtension(Root::validate_phone_request);
             // The number added before the loop in its international form, so the number is known
             // and the code is what is wrong.
             validate->set_e164_phone_number("+33612345678");
             validate->set_validation_code("000000");
         },
         OMResponseRoot::kNotAuthorizedErrorResponseFieldNumber},
        {"an empty avatar",
         [](OMRequest& r) { r.MutableExtension(Root::update_avatar_request)->set_photo(""); },
         OMResponseRoot::kParsingErrorResponseFieldNumber},
        {"an unknown group",
         [](OMRequest& r) {
             // Sixteen bytes that name no group, as the test creates none.
             r.MutableExtension(Root::remove_group_request)->set_group_id(std::string(16, 'x'));
         },
         OMResponseRoot::kNotFoundErrorResponseFieldNumber},
    };
    // Has to come before the cases, because one of them validates this number. The national form
    // loses its leading 0 and gains the country code: "06 12 34 56 78" with "33" becomes
    // +33612345678.
    ASSERT_TRUE(alice->request([](OMRequest& r) {
        auto* add = r.MutableExtension(Root::add_phone_request);
        add->set_phone_number("06 12 34 56 78");
        add->set_country_code("33");
    }));
    for (const auto& refused : cases) {
        auto response = alice->request(refused.fill);
        // Stops here if no response came, as the next check reads it; a wrong error kind is only
        // recorded, and the remaining cases still run.
        ASSERT_TRUE(response) << refused.what;
        EXPECT_EQ(errorKind(*response), refused.error) << refused.what;
    }
}

}  // namespace
}  // namespace ombrel::testing
