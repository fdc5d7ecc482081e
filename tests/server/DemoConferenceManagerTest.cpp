// The stand-in's demonstration conferences over the protocol, without media: the
// creation before any log-in, the join that names the one user, who alone acts in
// it, the voices it lists, and the three ways it ends.
#include "tests/server/ServerFixture.h"
#include "tests/support/Eventually.h"
#include "toolkit/KTGUID.h"

#include <chrono>
#include <functional>
#include <set>

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;

// Holds no token, unlike an ordinary conference: the id and the port are all that a join needs.
struct Demonstration {
    std::string id;
    std::uint16_t port = 0;
};

class DemoConferenceManagerTest : public ServerFixture {
  protected:
    // A demonstration asked for on a connection that never logs in.
    std::optional<Demonstration> create() {
        auto anonymous = connect();
        auto response = anonymous->request([](OMRequest& r) {
            r.MutableExtension(OMRequestRoot::create_demo_conference_request)
                ->set_device_type(OM_DEVICE_TYPE_MAC);
        });
        // No response and a refusal both end up as an empty result. A test that wants to know the
        // kind of refusal has to send the request itself, as the one on the limit does.
        if (!response ||
            !response->HasExtension(OMResponseRoot::demo_conference_created_response)) {
            return std::nullopt;
        }
        const auto& created =
            response->GetExtension(OMResponseRoot::demo_conference_created_response);
        EXPECT_EQ(created.conference_manager_host(), "127.0.0.1");
        return Demonstration{created.conference_id(),
                             static_cast<std::uint16_t>(created.conference_manager_port())};
    }

    static std::optional<OMResponse> join(TestClient& manager, const Demonstration& demo,
                                          const std::string& userId) {
        return manager.request([&](OMRequest& r) {
            auto* join = r.MutableExtension(OMRequestRoot::join_demo_conference_request);
            join->set_conference_id(demo.id);
            join->set_user_id(userId);
            join->set_device_type(OM_DEVICE_TYPE_MAC);
        });
    }
    // Puts one offer for each peer into a single request. The session description is just a
    // version line, since no media runs in these tests.
    static std::optional<OMResponse> offer(TestClient& manager, const Demonstration& demo,
                                           const std::string& userId,
                                           const std::vector<std::string>& peers) {
        return manager.request([&](OMRequest& r) {
            auto* offers = r.MutableExtension(OMRequestRoot::create_demo_conference_offers_request);
            offers->set_conference_id(demo.id);
            offers->set_user_id(userId);
            for (const auto& peer : peers) {
                auto* each = offers->add_offers();
                each->set_to_peer_id(peer);
                each->mutable_session_description()->set_type("offer");
                each->mutable_session_description()->set_sdp("v=0\r\n");
            }
        });
    }
    static std::optional<OMResponse> leave(TestClient& manager, const Demonstration& demo,
                                           const std::string& userId) {
        return manager.request([&](OMRequest& r) {
            auto* leave = r.MutableExtension(OMRequestRoot::leave_demo_conference_request);
            leave->set_conference_id(demo.id);
            leave->set_user_id(userId);
        });
    }
    // Whether the demonstration's manager still listens: a probe that only connects
    // changes nothing in it.
    static bool running(const Demonstration& demo) {
        // The temporary client is destroyed at the end of this statement, so a probe leaves no
        // connection behind.
        return TestClient(demo.port, 2s).isConnected();
    }

    // Folds a result into one number that a table can hold: -1 for no response, the error's field
    // number for an error, otherwise the response's own. An ack has error kind 0, so it comes out
    // as `kAckResponseFieldNumber`.
    static int kindOf(const std::optional<OMResponse>& response) {
        return response
                   ? (errorKind(*response) != 0 ? errorKind(*response) : responseKind(*response))
                   : -1;
    }

    // A random id in its raw form, with no account behind it. It stays the same within a test, so
    // a join and a later leave name the same user.
    const std::string user = KTGUID::dataWithGUID(KTGUID::random());
};

TEST_F(DemoConferenceManagerTest, ItsOneUserNeedsNoAccountAndAloneActsInIt) {
    auto demo = create();
    ASSERT_TRUE(demo);
    EXPECT_EQ(demo->id.size(), 16U);
    ASSERT_NE(demo->port, 0);

    TestClient manager(demo->port);
    auto joined = join(manager, *demo, user);
    ASSERT_TRUE(joined && joined->HasExtension(OMResponseRoot::demo_conference_joined_response))
        << (joined ? joined->DebugString() : "no response");
    const auto& answer = joined->GetExtension(OMResponseRoot::demo_conference_joined_response);
    EXPECT_FALSE(answer.has_answer()) << "no media, no master answer";
    // The ids are kept because the offers below may go only to these voices.
    std::vector<std::string> voices;
    std::set<std::string> nicknames;
    for (const auto& participant : answer.participants()) {
        EXPECT_EQ(participant.user().user_id().size(), 16U);
        voices.push_back(participant.user().user_id());
        nicknames.insert(participant.user().nickname());
    }
    // Comparing sets leaves the order of the voices open.
    EXPECT_EQ(nicknames, (std::set<std::string>{"Ada", "Lin"}));

    // Nobody else acts in it, not even for its user, and no offer goes to anybody
    // but a voice.
    TestClient other(demo->port);
    // Serves both as a user who never joined and as a peer who is no voice.
    const std::string stranger = KTGUID::dataWithGUID(KTGUID::random());
    struct Case {
        const char* name;
        std::function<std::optional<OMResponse>()> request;
        int expected;
    };
    // The requests run only in the loop below, in this order, after `manager` has joined. The rows
    // with `other` and the right user show that the role belongs to the connection that joined,
    // not to whoever knows the id. A random conference id is answered as not found, even on this
    // port; its `Demonstration` needs no port because `join` reads only the id. The acknowledged
    // offers come last and show that the refusals took nothing from the user.
    const Case cases[] = {
        {"a second join", [&] { return join(other, *demo, stranger); },
         OMResponseRoot::kNotAuthorizedErrorResponseFieldNumber},
        {"the user's join again", [&] { return join(other, *demo, user); },
         OMResponseRoot::kNotAuthorizedErrorResponseFieldNumber},
        {"offers from another connection", [&] { return offer(other, *demo, user, voices); },
         OMResponseRoot::kNotAuthorizedErrorResponseFieldNumber},
        {"a leave from another connection", [&] { return leave(other, *demo, user); },
         OMResponseRoot::kNotAuthorizedErrorResponseFieldNumber},
        {"offers for another user", [&] { return offer(manager, *demo, stranger, voices); },
         OMResponseRoot::kNotAuthorizedErrorResponseFieldNumber},
        {"an offer to no voice", [&] { return offer(manager, *demo, user, {stranger}); },
         OMResponseRoot::kNotFoundErrorResponseFieldNumber},
        {"another demonstration",
         [&] { return join(other, Demonstration{KTGUID::dataWithGUID(KTGUID::random())}, user); },
         OMResponseRoot::kNotFoundErrorResponseFieldNumber},
        {"the user's offers to the voices", [&] { return offer(manager, *demo, user, voices); },
         OMResponseRoot::kAckResponseFieldNumber},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(kindOf(row.request()), row.expected);
    }
    // The leave from the other connection was refused, so it must not have ended anything.
    EXPECT_TRUE(running(*demo));
}

TEST_F(DemoConferenceManagerTest, ItEndsWhenItsUserLeavesOrGoesOrNeverComes) {
    // The settings are changed before a server is started with them, so the running one is dropped
    // and another takes its place.
    settings.conferenceUnjoinedTimeout = 300ms;
    server.reset();
    startServer();
    // `end` gets the pointer by reference, so that a row can destroy the connection and not just
    // send on it. In the last row the client stays connected but never joins: an open connection
    // does not count as a join and does not keep the demonstration alive.
    struct Case {
        const char* name;
        std::function<void(std::unique_ptr<TestClient>&, const Demonstration&)> end;
    };
    const Case cases[] = {
        {"the user leaves",
         [&](std::unique_ptr<TestClient>& manager, const Demonstration& demo) {
             ASSERT_TRUE(join(*manager, demo, user));
             EXPECT_EQ(kindOf(leave(*manager, demo, user)),
                       OMResponseRoot::kAckResponseFieldNumber);
         }},
        {"the user's connection goes",
         [&](std::unique_ptr<TestClient>& manager, const Demonstration& demo) {
             ASSERT_TRUE(join(*manager, demo, user));
             manager.reset();
         }},
        {"nobody joins", [](std::unique_ptr<TestClient>&, const Demonstration&) {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row ends its demonstration, so the next one needs its own.
        auto demo = create();
        ASSERT_TRUE(demo);
        auto manager = std::make_unique<TestClient>(demo->port);
        row.end(manager, *demo);
        // The manager may stop a moment after the ack or the lost connection, and only after 300
        // ms when nobody joins, so the state is polled rather than read once.
        EXPECT_TRUE(eventually([&] { return !running(*demo); }));
    }
}

TEST_F(DemoConferenceManagerTest, OnlySoManyRunAtOnce) {
    // The limit counts demonstrations that run, joined or not: the two created below have no user
    // and still fill it. The short timeout of the previous test does not apply here, since each
    // test has its own fixture.
    settings.maxDemoConferences = 2;
    server.reset();
    startServer();
    ASSERT_TRUE(create());
    ASSERT_TRUE(create());
    auto anonymous = connect();
    // Sent directly, because `create` would hide the kind of error that is checked next.
    auto refused = anonymous->request(
        [](OMRequest& r) { r.MutableExtension(OMRequestRoot::create_demo_conference_request); });
    // The error is of the transient kind, not a refusal of the user: the limit concerns how many
    // run at the moment.
    EXPECT_EQ(kindOf(refused), OMResponseRoot::kTransientErrorResponseFieldNumber);
}

}  // namespace
}  // namespace ombrel::testing
