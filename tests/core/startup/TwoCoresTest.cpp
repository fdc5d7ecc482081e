// Two client cores in one program, each wired by registerCore into a container of
// its own: each has its own sessions and bus, runs requests through its own
// handlers and hands pushes to its own aggregator.
#include "core/connection/ConnectionErrors.h"
#include "core/connection/events/ConnectedMonitorEvent.h"
#include "core/connection/pushes/PushAggregator.h"
#include "core/connection/pushes/PushExtractorBase.h"
#include "core/connection/requests/OneWayRequestHandler.h"
#include "core/connection/requests/RequestExecutor.h"
#include "core/connection/requests/RequestHandler.h"
#include "core/connection/sessions/SessionSettings.h"
#include "core/connection/sessions/SessionStore.h"
#include "core/startup/CoreRegistration.h"
#include "platform/log/Log.h"
#include "platform/runloop/ScopedMainQueue.h"
#include "tests/core/connection/support/RecordingBusListener.h"
#include "tests/core/connection/support/ScriptedPeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

// Found by name, so in the global namespace.
class CoreProbeRequest : public RequestBase {
  public:
    CoreProbeRequest() : RequestBase("CoreProbeRequest") {}
};

// Carries the handler's injected bus out to the test, which compares it with the one the container
// returns.
class CoreProbeResult : public ResponseBase {
  public:
    explicit CoreProbeResult(std::shared_ptr<KTEventBus> bus) : bus(std::move(bus)) {}
    std::shared_ptr<KTEventBus> bus;
};

// Answers with the bus its container gave it.
class CoreProbeHandler : public RequestHandler {
  public:
    // Names the member the container fills when it builds the handler; undeclared, eventBus would
    // stay null and the result would carry no bus.
    static void declareInjections(platform::di::Injections<CoreProbeHandler>& in) {
        in.property("eventBus", &CoreProbeHandler::eventBus);
    }
    std::shared_ptr<ResponseBase> handle(const std::shared_ptr<RequestBase>& /*request*/,
                                         platform::Error* /*error*/) override {
        return std::make_shared<CoreProbeResult>(eventBus);
    }
    std::shared_ptr<KTEventBus> eventBus;
};

// Takes its time, then says it ran.
class SlowProbeRequest : public OneWayRequest {
  public:
    SlowProbeRequest() : OneWayRequest("SlowProbeRequest") {}
    // Shared and atomic because the handler sets it on the executor's side while the test, which
    // keeps the request, reads it from its own thread.
    std::shared_ptr<std::atomic<bool>> ran = std::make_shared<std::atomic<bool>>(false);
};

class SlowProbeHandler : public OneWayRequestHandler {
  public:
    void handleWithRequest(const std::shared_ptr<OneWayRequest>& request,
                           platform::Error* /*error*/) override {
        // Long enough for the second request to be still waiting when the test destroys the
        // container.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        std::static_pointer_cast<SlowProbeRequest>(request)->ran->store(true);
    }
};

namespace {

using namespace std::chrono_literals;

// Answers each message that carries a request with an acknowledgement bearing the same message id,
// by which the client can match it; other messages get no reply.
testpeer::Responder acknowledgingEverything() {
    return [](testpeer::PeerConnection& connection,
              const std::shared_ptr<const OMClientMessageDown>& message) {
        if (message->hasRequest()) {
            connection.send(*testpeer::acknowledgement(message->request().messageId()));
        }
    };
}

// One client core against a session server of its own.
struct Core {
    // The settings go in before registerCore, so whatever it builds can already find the local
    // port and the five-second timeouts.
    explicit Core(std::int32_t port) {
        SessionSettings settings;
        settings.defaultHostAddress = "127.0.0.1";
        settings.defaultHostPort = port;
        settings.connectTimeout = 5s;
        settings.responseTimeout = 5s;
        container.registerInstance(std::make_shared<SessionSettings>(settings));
        registerCore(container);
    }
    // A destructor's body runs before its members are destroyed, so the store can still be
    // resolved here. It also runs for cores on which no test opened a session.
    ~Core() { container.object<SessionStore>()->endSession(); }

    platform::di::Container container;
};

// Quiet from before the cores are made until after they are gone.
struct QuietLog {
    QuietLog() { platform::log::setDefaultSinksEnabled(false); }
    // Turns the sinks on whatever their state was before, so two overlapping instances would end
    // the quiet when the first one goes.
    ~QuietLog() { platform::log::setDefaultSinksEnabled(true); }
    // A copy's destructor would switch the sinks back on while the original still wants quiet.
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;
};

// The order of the members is the order of set-up: quiet log, main queue, the two servers, then
// the cores that need their ports. Destruction runs backwards, so the cores end their sessions
// while their servers and the queue still exist, and logging returns last.
class TwoCoresTest : public ::testing::Test {
  protected:
    QuietLog quiet;
    // The managers hand the bus events they follow to the main thread.
    platform::ScopedMainQueue mainQueue;
    testpeer::ScriptedPeer serverA{acknowledgingEverything()};
    testpeer::ScriptedPeer serverB{acknowledgingEverything()};
    Core a{serverA.port()};
    Core b{serverB.port()};
};

TEST_F(TwoCoresTest, EachCoreConnectsItsOwnMainSessionAndTellsItsOwnBus) {
    auto busA = a.container.object<KTEventBus>();
    auto busB = b.container.object<KTEventBus>();
    ASSERT_NE(busA, busB);
    EXPECT_NE(a.container.object<SessionStore>(), b.container.object<SessionStore>());
    // Both listeners are attached before a session is opened, so neither can miss a connected
    // event.
    auto heardA =
        testpeer::RecordingBusListener::following(*busA, {ConnectedMonitorEvent::classEventType()});
    auto heardB =
        testpeer::RecordingBusListener::following(*busB, {ConnectedMonitorEvent::classEventType()});

    auto storeA = a.container.object<SessionStore>();
    storeA->setServerHost("127.0.0.1");
    platform::Error error;
    ASSERT_TRUE(storeA->openSession(&error)) << error.description;
    EXPECT_TRUE(serverA.nextConnection());
    // Waits for core A's event first; by then a connection or event that had strayed to core B
    // could show in the two checks that follow.
    EXPECT_EQ(heardA->waitFor(1).size(), 1u);
    EXPECT_TRUE(heardB->types().empty());
    EXPECT_EQ(serverB.acceptedCount(), 0u);

    auto storeB = b.container.object<SessionStore>();
    storeB->setServerHost("127.0.0.1");
    ASSERT_TRUE(storeB->openSession(&error)) << error.description;
    EXPECT_TRUE(serverB.nextConnection());
    EXPECT_EQ(heardB->waitFor(1).size(), 1u);
    // Still one after core B connected: B's event did not reach A's bus, and B's connection did
    // not reach A's server.
    EXPECT_EQ(heardA->types().size(), 1u);
    EXPECT_EQ(serverA.acceptedCount(), 1u);
}

TEST_F(TwoCoresTest, EachCoreRunsRequestsThroughTheHandlersOfItsOwnContainer) {
    // Registered in core A alone, so the same request succeeds there and fails in core B.
    a.container.registerClasses<CoreProbeHandler>();

    platform::Error error;
    auto result = std::dynamic_pointer_cast<CoreProbeResult>(
        a.container.object<RequestExecutor>()->dispatchBase(std::make_shared<CoreProbeRequest>(),
                                                            &error));
    ASSERT_TRUE(result) << error.description;
    EXPECT_EQ(result->bus, a.container.object<KTEventBus>()) << "the handler is core A's";

    // A fresh error, so that what is checked below can only have been set by core B's dispatch.
    platform::Error unknown;
    EXPECT_FALSE(b.container.object<RequestExecutor>()->dispatchBase(
        std::make_shared<CoreProbeRequest>(), &unknown));
    EXPECT_TRUE(unknown.is(RequestErrorDomain, RequestError::InternalFailure))
        << "core B has no such handler";
}

TEST_F(TwoCoresTest, EachCoresAggregatorCallsTheListenersOfItsOwnContainer) {
    auto aggregatorA = a.container.object<PushAggregator>();
    auto aggregatorB = b.container.object<PushAggregator>();
    ASSERT_NE(aggregatorA, aggregatorB);
    // Both containers were wired by the same registerCore, so the lists must match in length. The
    // check for emptiness guards front() and back() below, which are undefined on an empty list.
    ASSERT_EQ(aggregatorA->listeners().size(), aggregatorB->listeners().size());
    ASSERT_FALSE(aggregatorA->listeners().empty());
    for (const char* name : {"OwnAvatarUpdatedListener", "BadgeCounterUpdatedListener"}) {
        auto ofA = a.container.objectNamed<PushExtractorBase>(name);
        auto ofB = b.container.objectNamed<PushExtractorBase>(name);
        ASSERT_TRUE(ofA && ofB) << name;
        EXPECT_NE(ofA, ofB) << name;
    }
    // Compares pointers, so the aggregator must hold the same instance the container gives out by
    // name. It also fixes the order: the avatar listener is first in A's list and the badge
    // listener last in B's.
    EXPECT_EQ(aggregatorA->listeners().front(),
              a.container.objectNamed<PushExtractorBase>("OwnAvatarUpdatedListener"));
    EXPECT_EQ(aggregatorB->listeners().back(),
              b.container.objectNamed<PushExtractorBase>("BadgeCounterUpdatedListener"));
}

TEST_F(TwoCoresTest, AContainerGoesOnlyOnceItsExecutorsHaveRunWhatTheyQueued) {
    // A third core, held by pointer so that the test decides when it is destroyed. It shares
    // serverA's port, but the test opens no session on it.
    auto core = std::make_unique<Core>(serverA.port());
    core->container.registerClasses<SlowProbeHandler>();
    // Held here, as a service would hold it: the executor outlives the container.
    auto executor = core->container.object<RequestExecutor>();
    auto first = std::make_shared<SlowProbeRequest>();
    auto second = std::make_shared<SlowProbeRequest>();
    // The first request occupies the executor for 150 ms while the second waits behind it, so the
    // reset below meets one running and one queued.
    executor->dispatchOneWayAsync(first, {});
    executor->dispatchOneWayAsync(second, {});

    // Must block until both have run, about 300 ms in all, since the flags are read straight
    // afterwards without a wait. The second handler still needs the container, which therefore
    // cannot go first.
    core.reset();
    EXPECT_TRUE(first->ran->load()) << "the running request ended before the container went";
    EXPECT_TRUE(second->ran->load()) << "the queued one ran too, its handler from the container";

    // The executor is still alive through the test's pointer, but its container is gone;
    // dispatching must be harmless and run nothing.
    auto late = std::make_shared<SlowProbeRequest>();
    executor->dispatchOneWayAsync(late, {});
    // Twice the handler's 150 ms, so a request that had been taken after all would have set its
    // flag by now.
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(late->ran->load()) << "a stopped executor queues nothing";
}

}  // namespace
