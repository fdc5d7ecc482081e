// The session's managers in a core against the stand-in: the error manager asks for
// the background reconnection when the main connection is lost under a logged-in
// user, and the log-in manager relays the server's demand for an external
// authentication.
#include "core/connection/events/ExternalAuthenticationRequiredMonitorEvent.h"
#include "core/connection/pushes/PushAggregator.h"
#include "core/connection/requests/RequestBuilder.h"
#include "core/connection/sessions/SessionStore.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "core/managers/BackgroundReconnecting.h"
#include "core/managers/ErrorManager.h"
#include "core/managers/LoginManager.h"
#include "pushes/PushUp.pb.h"
#include "responses/Response.pb.h"
#include "tests/core/support/CoreFixture.h"
#include "tests/server/TestClient.h"
#include "toolkit/KTEventBus.h"
#include "toolkit/KTGUID.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace std::chrono_literals;

// Takes the place of the connection controller and only counts. As it never reconnects, a lost
// connection stays lost and a second request would show in the count.
class ReconnectionRecorder final : public BackgroundReconnecting {
  public:
    void tryBackgroundReconnection() override { ++calls; }
    std::atomic<int> calls{0};
};

// Keeps the events it is sent, by shared pointer so that they can be examined after delivery, and
// notes which thread delivered the latest one.
class AuthenticationListener final : public KTEventBusDelegate {
  public:
    void eventBus(KTEventBus& /*bus*/, const std::shared_ptr<const KTEvent>& event) override {
        // The bus hands over the base type; an event of another type gives a null pointer and is
        // passed over.
        if (auto required =
                std::dynamic_pointer_cast<const ExternalAuthenticationRequiredMonitorEvent>(
                    event)) {
            events.push_back(required);
            onMainThread = platform::MainQueue::main()->isMainThread();
        }
    }
    std::vector<std::shared_ptr<const ExternalAuthenticationRequiredMonitorEvent>> events;
    bool onMainThread = false;
};

class SessionManagersTest : public ombrel::testing::CoreFixture {
  protected:
    void SetUp() override {
        // Both registrations come before the fixture's SetUp and before the managers are made, so
        // that the error manager is given this recorder. The instance is registered first and the
        // interface then bound to its type, so both lead to the same object.
        container().registerInstance(recorder);
        container().bind<BackgroundReconnecting, ReconnectionRecorder>();
        CoreFixture::SetUp();
        object<PushAggregator>();  // makes and subscribes the managers
    }

    // Logs alice in on the main connection, as the connection controller leaves it:
    // the session holder has her user id.
    void logInAlice() {
        platform::Error error;
        ASSERT_TRUE(logIn(kAliceLogin, kAlicePassword, &error)) << error.description;
        // The log-in above does not fill the holder by itself. Without this line a loss would
        // count as one without a user, and no reconnection would be asked for.
        object<UserSessionHolder>()->setUserId(KTGUID::guidRef(kAliceId));
    }

    static std::string aliceWireId() { return KTGUID::dataWithGUID(KTGUID::guidRef(kAliceId)); }

    std::shared_ptr<ReconnectionRecorder> recorder = std::make_shared<ReconnectionRecorder>();
};

TEST_F(SessionManagersTest, ALostConnectionOfALoggedInUserAsksForOneReconnection) {
    // Checks the wiring first: with another object in this place, a count of zero in the other
    // tests would prove nothing.
    ASSERT_EQ(object<ErrorManager>()->connectionController, recorder);
    logInAlice();
    server().resetUserConnections(aliceWireId());
    ASSERT_TRUE(runUntil([&] { return recorder->calls > 0; }));
    // The wait above ends at the first request; this extra time lets a second one arrive, so that
    // the count of 1 means exactly one.
    runFor(300ms);
    EXPECT_EQ(recorder->calls, 1);
    EXPECT_TRUE(log().contains("TCP socket (Session) closed with error, reconnecting : "));
}

TEST_F(SessionManagersTest, AnOrderlyCloseOrALossWithoutUserAsksForNone) {
    logInAlice();
    object<SessionStore>()->endSession();
    runUntil([&] { return !object<UserSessionHolder>()->isConnected(); });
    runFor(300ms);
    EXPECT_EQ(recorder->calls, 0) << "closed in order by the client";

    // A main connection that logs in on the server's side only: the client holds
    // no user when it is lost.
    auto store = object<SessionStore>();
    store->setServerHost(sessionSettings.defaultHostAddress);
    platform::Error error;
    // Opened directly on the store and held by the test, so the session lasts until the server
    // resets it or the test ends.
    std::unique_ptr<Session> session = store->openSession(&error);
    ASSERT_TRUE(session) << error.description;
    // The request goes straight through the session, so the server takes alice as logged in while
    // the client's holder is never told.
    ASSERT_TRUE(session->request(
        *RequestBuilder::login(kAliceLogin, ombrel::testing::TestClient::sha1(kAlicePassword), "",
                               "", "en_US", "UTC"),
        OMResponseRoot::loggedInResponse(), &error))
        << error.description;
    // The case rests on this: were a user held here, the loss below would rightly ask for a
    // reconnection.
    ASSERT_FALSE(object<UserSessionHolder>()->isConnected());
    server().resetUserConnections(aliceWireId());
    // Silence is the expected result, so the test can only let time pass and then look at the
    // count.
    runFor(500ms);
    EXPECT_EQ(recorder->calls, 0) << "lost while nobody was logged in";
}

TEST_F(SessionManagersTest, AnErrorPushIsNoted) {
    logInAlice();
    OMPushUp push;
    // Asking for the mutable extension is enough to mark it as present, so the push carries an
    // empty transient error inside the error push.
    push.MutableExtension(OMPushUpRoot::error_push_up)
        ->MutableExtension(OMPushUpRoot::transient_error_push_up);
    server().pushToUser(aliceWireId(), push);
    EXPECT_TRUE(runUntil([&] { return log().contains("Error push received"); }));
    // An error push arrives over a connection that still works, so it must not be taken for a
    // loss.
    EXPECT_EQ(recorder->calls, 0);
}

TEST_F(SessionManagersTest, AnExternalAuthenticationDemandIsPublishedOnceWithTheLastValues) {
    auto listener = std::make_shared<AuthenticationListener>();
    // Subscribed before the push is sent, so that the event cannot go by unheard.
    object<KTEventBus>()->addListener(listener,
                                      ExternalAuthenticationRequiredMonitorEvent::classEventType());
    object<LoginManager>();
    logInAlice();

    OMPushUp push;
    auto* required = push.MutableExtension(OMPushUpRoot::external_authentication_required_push_up);
    required->set_external_network(OM_EXTERNAL_NETWORK_FACEBOOK);
    // The key "a" comes twice, first with "1" and then with "3". The repeated field keeps this
    // order, so "last" has a clear meaning for the receiver.
    for (auto [key, value] : {std::pair{"a", "1"}, {"b", "2"}, {"a", "3"}}) {
        auto* param = required->add_params();
        param->set_key(key);
        param->set_value(value);
    }
    server().pushToUser(aliceWireId(), push);
    ASSERT_TRUE(runUntil([&] { return !listener->events.empty(); }));
    // Gives a second copy of the event time to arrive before the size is checked.
    runFor(200ms);

    ASSERT_EQ(listener->events.size(), 1U);
    EXPECT_TRUE(listener->onMainThread);
    const auto& event = *listener->events.front();
    // The event carries the network as a plain number, and 2 is the value of the enumerator set in
    // the push.
    EXPECT_EQ(event.externalNetwork, 2);
    // A missing key gives a null pointer, so this has to be an ASSERT that stops the test before
    // the pointer is followed.
    ASSERT_NE(event.param("a"), nullptr);
    EXPECT_EQ(*event.param("a"), "3");
    ASSERT_NE(event.param("b"), nullptr);
    EXPECT_EQ(*event.param("b"), "2");
    // Three parameters were sent and two remain: the later "a" replaced the earlier one and was
    // not added beside it.
    EXPECT_EQ(event.params.size(), 2U);
}

}  // namespace
