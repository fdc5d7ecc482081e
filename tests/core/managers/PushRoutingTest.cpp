// Server pushes from the stand-in to the managers, with the start-up's wiring and no
// connection role recorded by the test: the session stores record their own.
#include "core/connection/sessions/MediaSessionStore.h"
#include "core/connection/sessions/SessionStore.h"
#include "pushes/PushUp.om.h"
#include "tests/core/managers/ProbeManager.h"
#include "tests/core/support/CoreFixture.h"
#include "toolkit/KTGUID.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ombrel::testing::OtherProbeManager;
using ombrel::testing::ProbeCall;
using ombrel::testing::ProbeManager;

std::string wire(const KTGUID& id) {
    return KTGUID::dataWithGUID(id);
}

OMPushUp presencePush(std::int64_t timestamp) {
    OMPushUp push;
    push.MutableExtension(OMPushUpRoot::presence_updated_push_up)->set_timestamp(timestamp);
    return push;
}

OMPushUp userStatusPush(const KTGUID& conference) {
    OMPushUp push;
    push.MutableExtension(OMPushUpRoot::user_status_updated_push_up)
        ->set_conference_id(wire(conference));
    return push;
}

class PushRoutingTest : public ombrel::testing::CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        manager = object<ProbeManager>();
    }

    // Waits until the stand-in has taken `count` connections in, so that a push to
    // all reaches the last of them.
    bool serverHasConnections(std::size_t count) {
        return runUntil([&] { return server().journal().connectionCount() >= count; }, 5s);
    }

    // Waits until the stand-in's push has been dropped on arrival.
    bool dropped(std::size_t count) {
        return runUntil([&] { return droppedCount() >= count; }, 5s);
    }
    std::size_t droppedCount() {
        std::size_t count = 0;
        for (const auto& line : log().lines()) {
            if (line.tag == "PushAggregator" && (line.text.find("dropped") != std::string::npos ||
                                                 line.text.rfind("Dropped push", 0) == 0)) {
                ++count;
            }
        }
        return count;
    }

    // The pushes the managers handled, leaving out the bus events they follow.
    std::vector<ProbeCall> pushCalls() const {
        std::vector<ProbeCall> pushes;
        for (const ProbeCall& call : manager->journal->calls()) {
            if (call.what.find("MonitorEvent") == std::string::npos) {
                pushes.push_back(call);
            }
        }
        return pushes;
    }
    std::vector<std::string> pushNames() const {
        std::vector<std::string> names;
        for (const ProbeCall& call : pushCalls()) {
            names.push_back(call.what);
        }
        return names;
    }

    std::shared_ptr<ProbeManager> manager;
};

TEST_F(PushRoutingTest, PushOnTheMainConnectionReachesTheManagerOnTheMainThread) {
    platform::Error error;
    ASSERT_TRUE(logIn(kAliceLogin, kAlicePassword, &error)) << error.description;
    server().pushToUser(wire(*KTGUID::guidRef(kAliceId)), presencePush(1));
    server().pushToUser(wire(*KTGUID::guidRef(kAliceId)), presencePush(2));
    ASSERT_TRUE(runUntil([&] { return pushCalls().size() == 2; }));
    const std::vector<ProbeCall> calls = pushCalls();
    EXPECT_EQ(calls[0].what, "probe:presence 1");
    EXPECT_EQ(calls[1].what, "probe:presence 2");
    EXPECT_TRUE(calls[0].onMainThread && calls[1].onMainThread);
}

TEST_F(PushRoutingTest, PushOnAOneShotConnectionIsDropped) {
    platform::Error error;
    auto oneShot = object<SessionStore>()->openAnonymousSession(&error);
    ASSERT_TRUE(oneShot) << error.description;
    ASSERT_TRUE(serverHasConnections(1));
    server().pushToAll(presencePush(1));
    ASSERT_TRUE(dropped(1));
    runFor(50ms);
    EXPECT_EQ(pushCalls().size(), 0u);

    // The main connection's push still goes through, and only once.
    ASSERT_TRUE(logIn(kAliceLogin, kAlicePassword, &error)) << error.description;
    server().pushToAll(presencePush(2));
    ASSERT_TRUE(dropped(2));
    ASSERT_TRUE(runUntil([&] { return pushCalls().size() == 1; }));
    runFor(50ms);
    EXPECT_EQ(pushNames(), std::vector<std::string>{"probe:presence 2"});
}

TEST_F(PushRoutingTest, ConferenceConnectionTakesOnlyThePushesOfItsConference) {
    // The conference's connection, to the stand-in, with no main connection beside it.
    const KTGUID conference = KTGUID::random();
    platform::Error error;
    object<MediaSessionStore>()->registerMediaSession(sessionSettings.defaultHostAddress,
                                                      server().port(), conference.string(), &error);
    ASSERT_FALSE(error.isSet()) << error.description;
    ASSERT_TRUE(serverHasConnections(1));

    server().pushToAll(userStatusPush(KTGUID::random()));
    ASSERT_TRUE(dropped(1)) << "another conference's push";
    server().pushToAll(presencePush(1));
    ASSERT_TRUE(dropped(2)) << "an account push is the main connection's";
    server().pushToAll(userStatusPush(conference));
    ASSERT_TRUE(runUntil([&] { return pushCalls().size() == 1; }));
    EXPECT_EQ(pushNames(), std::vector<std::string>{"probe:status " + conference.string()});
    EXPECT_TRUE(pushCalls()[0].onMainThread);

    // Once the conference is left, its pushes are nobody's.
    object<MediaSessionStore>()->endMediaSession(conference);
    runFor(20ms);
    EXPECT_EQ(pushCalls().size(), 1u);
}

TEST_F(PushRoutingTest, TwoManagersThatAcceptAPushBothGetItInSubscriptionOrder) {
    auto other = object<OtherProbeManager>();  // subscribed after `manager`
    other->name = "other";
    other->journal = manager->journal;
    platform::Error error;
    ASSERT_TRUE(logIn(kAliceLogin, kAlicePassword, &error)) << error.description;
    server().pushToUser(wire(*KTGUID::guidRef(kAliceId)), presencePush(3));
    ASSERT_TRUE(runUntil([&] { return pushCalls().size() == 2; }));
    EXPECT_EQ(pushNames(), (std::vector<std::string>{"probe:presence 3", "other:presence 3"}));
    for (const ProbeCall& call : pushCalls()) {
        EXPECT_TRUE(call.onMainThread) << call.what;
    }
}

}  // namespace
