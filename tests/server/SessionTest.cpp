/*
 * Checks the session protocol from a client's side: the version check, log-in by password and by
 * token, presence, the loads, mail availability, client pushes and log-out. Tests build requests
 * in small lambdas that TestClient wraps with a message id, then compare the kind of the response
 * and some of its fields. Where several requests follow one pattern, a table holds the lambda and
 * the expected result, and a loop runs through it. Several tests depend on whether a connection is
 * logged in: loading contacts on an anonymous one yields a not-authorized error.
 */
#include "tests/server/ServerFixture.h"

namespace {

using ombrel::testing::errorKind;
using ombrel::testing::responseKind;
using ombrel::testing::ServerFixture;
using ombrel::testing::TestClient;

class SessionTest : public ServerFixture {};

// Walks through the start of a session in order: a version check on a connection of its own, then
// log-in, presence and the loads on a second one. The loads need the log-in, so its failure ends
// the test at once.
TEST_F(SessionTest, VersionLogInPresenceAndTheLoads) {
    auto anonymous = connect();
    auto version = anonymous->request(
        [](OMRequest& request) { request.MutableExtension(OMRequestRoot::check_version_request); });
    ASSERT_TRUE(version && version->HasExtension(OMResponseRoot::version_checked_response));
    EXPECT_EQ(version->GetExtension(OMResponseRoot::version_checked_response)
                  .session_manager_public_address(),
              "127.0.0.1");

    auto client = connect();
    auto login = client->logIn(kAliceLogin, kAlicePassword);
    ASSERT_TRUE(login && login->HasExtension(OMResponseRoot::logged_in_response));
    // Refers into `login`, which therefore has to stay alive and unchanged while these fields are
    // read.
    const auto& loggedIn = login->GetExtension(OMResponseRoot::logged_in_response);
    EXPECT_EQ(loggedIn.login(), kAliceLogin);
    EXPECT_EQ(loggedIn.user_id(), aliceId);
    // Sixteen raw bytes, counted as bytes and not as text; the same value serves later as the
    // token for logging in again.
    EXPECT_EQ(loggedIn.session_id().size(), 16u);
    EXPECT_GT(loggedIn.server_timestamp(), 0);

    // Spelled out here, though loggedIn() does the same, because this test checks the log-in
    // response in detail.
    auto presence = client->request([](OMRequest& request) {
        request.MutableExtension(OMRequestRoot::update_presence_request)
            ->set_presence_status(OM_PRESENCE_STATUS_AVAILABLE);
    });
    ASSERT_TRUE(presence && presence->HasExtension(OMResponseRoot::ack_response));

    // Each load answers with its own response kind, empty where the server has nothing.
    struct Load {
        const char* name;
        // A std::function, not a plain function pointer, because the profiles entry captures
        // `this` to reach bobId.
        std::function<void(OMRequest&)> fill;
        int expected;
    };
    const Load loads[] = {
        {"own profile",
         [](OMRequest& r) { r.MutableExtension(OMRequestRoot::load_own_profile_request); },
         OMResponseRoot::kOwnProfileLoadedResponseFieldNumber},
        {"contacts", [](OMRequest& r) { r.MutableExtension(OMRequestRoot::load_contacts_request); },
         OMResponseRoot::kContactsLoadedResponseFieldNumber},
        {"profiles",
         [this](OMRequest& r) {
             r.MutableExtension(OMRequestRoot::load_profile_request)->add_contact_ids(bobId);
         },
         OMResponseRoot::kProfileLoadedResponseFieldNumber},
        {"groups", [](OMRequest& r) { r.MutableExtension(OMRequestRoot::load_groups_request); },
         OMResponseRoot::kGroupsLoadedResponseFieldNumber},
        {"contact events",
         [](OMRequest& r) { r.MutableExtension(OMRequestRoot::load_contact_events_request); },
         OMResponseRoot::kContactEventsLoadedResponseFieldNumber},
        {"activities",
         [](OMRequest& r) { r.MutableExtension(OMRequestRoot::load_activities_request); },
         OMResponseRoot::kActivitiesLoadedResponseFieldNumber},
        {"badges",
         [](OMRequest& r) {
             r.MutableExtension(OMRequestRoot::get_badge_counter_request)
                 ->add_badge_counter_types(OM_BADGE_COUNTER_TYPE_ALL);
         },
         OMResponseRoot::kBadgeCounterGetResponseFieldNumber},
        {"favourites",
         [](OMRequest& r) { r.MutableExtension(OMRequestRoot::load_favorites_request); },
         OMResponseRoot::kFavoritesLoadedResponseFieldNumber},
        {"events",
         [](OMRequest& r) {
             r.MutableExtension(OMRequestRoot::load_events_request)->set_nb_events(20);
         },
         OMResponseRoot::kEventsLoadedResponseFieldNumber},
        {"meetings",
         [](OMRequest& r) {
             r.MutableExtension(OMRequestRoot::load_meetings_request)->set_nb_meetings(42);
         },
         OMResponseRoot::kMeetingsLoadedResponseFieldNumber},
    };
    // All loads share one connection, so a load that broke the session would also show in those
    // after it. The name in each message tells which entry failed.
    for (const auto& load : loads) {
        auto response = client->request(load.fill);
        ASSERT_TRUE(response) << load.name;
        // An error answer fails here too: its kind is the number of error_response, which no entry
        // expects.
        EXPECT_EQ(responseKind(*response), load.expected) << load.name;
    }

    // The loop compared the kinds alone, so three of the loads are sent again to look at their
    // contents.
    auto own = client->request(
        [](OMRequest& r) { r.MutableExtension(OMRequestRoot::load_own_profile_request); });
    EXPECT_EQ(own->GetExtension(OMResponseRoot::own_profile_loaded_response).profile().nickname(),
              "alice");
    auto profiles = client->request([this](OMRequest& r) {
        r.MutableExtension(OMRequestRoot::load_profile_request)->add_contact_ids(bobId);
    });
    const auto& loaded = profiles->GetExtension(OMResponseRoot::profile_loaded_response);
    // ASSERT, because profiles(0) below needs an element; one id was asked for, so one profile
    // must come back.
    ASSERT_EQ(loaded.profiles_size(), 1);
    EXPECT_EQ(loaded.profiles(0).login(), kBobLogin);
    auto badges = client->request([](OMRequest& r) {
        r.MutableExtension(OMRequestRoot::get_badge_counter_request)
            ->add_badge_counter_types(OM_BADGE_COUNTER_TYPE_ALL);
    });
    // The single type ALL is expanded by the server into six counters.
    EXPECT_EQ(
        badges->GetExtension(OMResponseRoot::badge_counter_get_response).badge_counters_size(), 6);
}

// Each case gets a connection of its own and is checked twice: for the cause inside the error,
// then for the connection still being anonymous.
TEST_F(SessionTest, RefusedLogInsCarryTheirCause) {
    struct Case {
        const char* name;
        std::function<void(OMRequest&)> fill;
        OMLoginFailedError::Cause cause;
    };
    const Case cases[] = {
        {"wrong password",
         [](OMRequest& r) {
             auto* login = r.MutableExtension(OMRequestRoot::login_request);
             login->set_login(kAliceLogin);
             // Has the form of a proper password digest, so the value is all that is wrong.
             login->set_password(TestClient::sha1("wrong"));
         },
         OMLoginFailedError::CAUSE_BAD_LOGIN_OR_PASSWORD},
        {"password sent as text",
         [](OMRequest& r) {
             auto* login = r.MutableExtension(OMRequestRoot::login_request);
             login->set_login(kAliceLogin);
             // The right password, but not its SHA-1 digest, which is what log-in expects; it is
             // refused like a wrong one.
             login->set_password(kAlicePassword);
         },
         OMLoginFailedError::CAUSE_BAD_LOGIN_OR_PASSWORD},
        {"unknown login",
         [](OMRequest& r) {
             auto* login = r.MutableExtension(OMRequestRoot::login_request);
             login->set_login("nobody@example.org");
             // Alice's correct digest, so the login is the part at fault. The expected cause
             // equals that of a wrong password, so the answer does not reveal which logins exist.
             login->set_password(TestClient::sha1(kAlicePassword));
         },
         OMLoginFailedError::CAUSE_BAD_LOGIN_OR_PASSWORD},
        {"unknown token",
         [](OMRequest& r) {
             // As long as a real session id, but this test never logs in successfully, so the
             // server has issued no token to match.
             r.MutableExtension(OMRequestRoot::login_with_token_request)
                 ->set_token(std::string(16, '\x42'));
         },
         OMLoginFailedError::CAUSE_SESSION_TOKEN_REFUSED_5},
    };
    for (const auto& c : cases) {
        auto client = connect();
        auto response = client->request(c.fill);
        ASSERT_TRUE(response) << c.name;
        // Must hold before the cause is read: GetExtension() on an absent extension returns a
        // default message, whose cause would say nothing about the server.
        ASSERT_EQ(errorKind(*response), OMResponseRoot::kLoginFailedErrorFieldNumber) << c.name;
        EXPECT_EQ(response->GetExtension(OMResponseRoot::error_response)
                      .GetExtension(OMResponseRoot::login_failed_error)
                      .cause(),
                  c.cause)
            << c.name;
        // A refused log-in leaves the connection anonymous.
        auto contacts = client->request(
            [](OMRequest& r) { r.MutableExtension(OMRequestRoot::load_contacts_request); });
        ASSERT_TRUE(contacts) << c.name;
        EXPECT_EQ(errorKind(*contacts), OMResponseRoot::kNotAuthorizedErrorResponseFieldNumber)
            << c.name;
    }
}

TEST_F(SessionTest, AMailIsAvailableUntilAnAccountHasItAsItsLogin) {
    // No log-in comes first, so the check has to work on an anonymous connection.
    auto anonymous = connect();
    for (const auto& [mail, available] : std::vector<std::pair<std::string, bool>>{
             {kAliceLogin, false}, {"carol@example.org", true}, {"", true}}) {
        // Adds the mail to the message of any failure in this round, including those of the
        // ASSERT.
        SCOPED_TRACE(mail);
        // The init-capture gives the lambda a reference to `mail`; C++17 does not allow a
        // structured binding to be captured by its plain name.
        auto answer = anonymous->request([&mail = mail](OMRequest& request) {
            request.MutableExtension(OMRequestRoot::check_mail_availability_request)
                ->set_mail(mail);
        });
        ASSERT_TRUE(answer &&
                    answer->HasExtension(OMResponseRoot::check_mail_availability_response));
        EXPECT_EQ(
            answer->GetExtension(OMResponseRoot::check_mail_availability_response).mail_available(),
            available);
    }
}

TEST_F(SessionTest, TheSessionTokenOfALogInLogsInAgain) {
    auto first = connect();
    auto login = first->logIn(kBobLogin, kBobPassword);
    ASSERT_TRUE(login);
    // The session id from the log-in response doubles as the token.
    std::string token = login->GetExtension(OMResponseRoot::logged_in_response).session_id();
    // Closed before the second connection opens, so the token has to outlast the connection that
    // obtained it.
    first->close();

    auto second = connect();
    auto again = second->request([&](OMRequest& r) {
        r.MutableExtension(OMRequestRoot::login_with_token_request)->set_token(token);
    });
    ASSERT_TRUE(again && again->HasExtension(OMResponseRoot::logged_in_response));
    // The token request names no login, so the server must find Bob's account from the token
    // alone.
    EXPECT_EQ(again->GetExtension(OMResponseRoot::logged_in_response).user_id(), bobId);
}

TEST_F(SessionTest, ClientPushesAreTakenSilentlyAndLogOutIsAcknowledged) {
    auto client = loggedIn(kAliceLogin, kAlicePassword);
    // Pushes carry no message id, so there is nothing to wait for; sendPush() returns once the
    // bytes are handed to the socket.
    client->sendPush(
        [](OMPushDown& push) { push.MutableExtension(OMPushDownRoot::keep_alive_push_down); });
    client->sendPush([](OMPushDown& push) {
        push.MutableExtension(OMPushDownRoot::conference_joined_push_down)
            ->set_conference_id(std::string(16, '\x01'));
    });
    // TCP keeps the order, so the server receives both pushes before this request; an
    // acknowledgement shows that they did not break the session.
    auto logout =
        client->request([](OMRequest& r) { r.MutableExtension(OMRequestRoot::logout_request); });
    ASSERT_TRUE(logout);
    // The pushes got no answer: the first message back is the log-out's.
    EXPECT_TRUE(logout->HasExtension(OMResponseRoot::ack_response));
    // Log-out ends the session but not the connection: the request is still answered, now as one
    // from an anonymous client.
    auto contacts = client->request(
        [](OMRequest& r) { r.MutableExtension(OMRequestRoot::load_contacts_request); });
    EXPECT_EQ(errorKind(*contacts), OMResponseRoot::kNotAuthorizedErrorResponseFieldNumber);
}

}  // namespace
