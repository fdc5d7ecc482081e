// Server pushes through the aggregator to the managers, accepted only from the
// connections that may send them.
#include "core/connection/client/ProtobufClient.h"
#include "core/connection/pushes/PushAggregator.h"
#include "core/connection/pushes/PushHandlerBase.h"
#include "platform/log/Log.h"
#include "platform/runloop/ScopedMainQueue.h"
#include "pushes/PushUp.om.h"
#include "tests/core/connection/ScopedDefaultContainer.h"
#include "tests/core/connection/support/ScriptedPeer.h"
#include "toolkit/KTGUID.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Pushes built by the helpers below go through PushAggregator::process, and the outcome is read
// from what RecordingPushManager instances stored. The fixture first gives connection ids their
// roles in ConnectionRoleRegistry, then subscribes three managers that append to one shared
// journal. A delivery has two halves: process runs on a delivering thread, and the managers run
// when the main queue is drained or run, so a test must do that before it checks results. The
// final test replaces the made-up ids with real clients talking to a scripted peer.
constexpr std::uint64_t kMainConnection = 11;
constexpr std::uint64_t kConferenceConnection = 12;
constexpr std::uint64_t kOtherConferenceConnection = 13;
// The fixture gives this id no role, unlike the three above, so it stands for a connection the
// registry knows nothing about.
constexpr std::uint64_t kOneShotConnection = 14;

// Two different ids are needed so that a push naming one conference can be delivered on the
// connection bound to the other.
const KTGUID kConference = *KTGUID::guidRef("00112233-4455-6677-8899-AABBCCDDEEFF");
const KTGUID kOtherConference = *KTGUID::guidRef("FFEEDDCC-BBAA-9988-7766-554433221100");

// Records the payloads it is handed, with the thread it ran on.
class RecordingPushManager : public PushHandlerBase {
  public:
    // The journal is kept by reference and shared between managers, so it shows the order of calls
    // across managers, which the per-manager vectors cannot.
    RecordingPushManager(std::string name, std::vector<std::string> classes,
                         std::vector<std::string>& journal)
        : name_(std::move(name)), journal_(journal) {
        for (const std::string& className : classes) {
            // The class name is captured by copy because the loop variable is gone when the
            // handler runs. The captured `this` needs the manager to stay at one address, which
            // holding it by shared_ptr gives.
            addHandler(className, [this, className](const auto& payload) {
                onMainThread.push_back(platform::MainQueue::main()->isMainThread());
                payloads.push_back(payload);
                // An invitation handled by the manager named "badge" is written as
                // "badge:handleOMInvitationReceivedPushUp:"; the last colon belongs to the entry
                // name.
                journal_.push_back(name_ + ":" + entryNameForClass(className));
            });
        }
    }

    std::vector<std::shared_ptr<const google::protobuf::Message>> payloads;
    // Filled in step with payloads, so index i in both describes the same call.
    std::vector<bool> onMainThread;

  private:
    std::string name_;
    // Appended to without a lock, which works because the handlers run on the main thread even
    // when pushes come in on several threads.
    std::vector<std::string>& journal_;
};

// Implements the interface directly instead of using the handler table of PushHandlerBase, and
// claims every type, so no push can pass it by without reaching the throw.
class ThrowingManager : public PushHandling {
  public:
    bool canHandleType(std::string_view) const override { return true; }
    void handle(const std::shared_ptr<const google::protobuf::Message>&) override {
        throw std::runtime_error("manager bug");
    }
};

std::shared_ptr<const OMClientMessageUp> inMessage(const std::shared_ptr<const OMPushUp>& push) {
    return OMClientMessageUp::builder().setPushUp(push).build();
}

// The token is a marker: the logging test searches the captured log for this very text to show
// that payload content stays out of it.
std::shared_ptr<const OMClientMessageUp> invitationPush(const KTGUID& conference) {
    return inMessage(OMPushUp::builder()
                         .setExtension(OMPushUpRoot::invitationReceivedPushUp(),
                                       OMInvitationReceivedPushUp::builder()
                                           .setConferenceId(KTGUID::dataWithGUID(conference))
                                           .setSecurityToken("secret-token")
                                           .build())
                         .build());
}

// The conference id inside the payload is what gets compared with the conference of the delivering
// connection, so the same push can be accepted on one connection and dropped on another.
std::shared_ptr<const OMClientMessageUp> userStatusPush(const KTGUID& conference) {
    return inMessage(OMPushUp::builder()
                         .setExtension(OMPushUpRoot::userStatusUpdatedPushUp(),
                                       OMUserStatusUpdatedPushUp::builder()
                                           .setConferenceId(KTGUID::dataWithGUID(conference))
                                           .build())
                         .build());
}

// Carries no conference id, so only the role of the connection can decide whether it is accepted.
std::shared_ptr<const OMClientMessageUp> presencePush() {
    return inMessage(OMPushUp::builder()
                         .setExtension(OMPushUpRoot::presenceUpdatedPushUp(),
                                       OMPresenceUpdatedPushUp::builder().build())
                         .build());
}

std::shared_ptr<const OMClientMessageUp> errorPush() {
    return inMessage(
        OMPushUp::builder()
            .setExtension(OMPushUpRoot::errorPushUp(), OMErrorPushUp::builder().build())
            .build());
}

// The endpoint is the same for every origin, so differences between test cases come from the
// connection id alone.
MessageOrigin origin(std::uint64_t connectionId) {
    return MessageOrigin{connectionId, KTIPEndPoint("127.0.0.1", 10001)};
}

class PushAggregatorTest : public ::testing::Test {
  protected:
    PushAggregatorTest() {
        aggregator = container->object<PushAggregator>();
        auto roles = container->object<ConnectionRoleRegistry>();
        roles->setMainConnection(kMainConnection);
        roles->setConferenceConnection(kConferenceConnection, kConference);
        roles->setConferenceConnection(kOtherConferenceConnection, kOtherConference);
        // The order of these calls matters: the expected journals list "conference" before "badge"
        // because the managers are called in the order they subscribed.
        aggregator->subscribe(conferences);
        aggregator->subscribe(badges);
        aggregator->subscribe(users);
    }

    // Delivers on a thread of its own, as a client's delivery queue does.
    void deliver(const std::shared_ptr<const OMClientMessageUp>& message,
                 std::uint64_t connection) {
        // Capturing by reference is fine here because the thread is joined before the arguments go
        // out of scope.
        std::thread delivery([&] { aggregator->process(message, origin(connection)); });
        // The join comes before the drain so that whatever process posted is already in the main
        // queue; draining earlier could miss it and leave the journal empty.
        delivery.join();
        mainQueue.queue().drain();
    }

    // Members are destroyed in reverse order, so the log capture and the main queue outlive the
    // container and the objects it made.
    platform::log::ScopedCapture logs;
    platform::ScopedMainQueue mainQueue;
    ScopedDefaultContainer container;
    std::shared_ptr<PushAggregator> aggregator;
    // Declared ahead of the managers, whose initialisers take a reference to it.
    std::vector<std::string> journal;
    std::shared_ptr<RecordingPushManager> conferences = std::make_shared<RecordingPushManager>(
        "conference",
        std::vector<std::string>{"OMInvitationReceivedPushUp", "OMUserStatusUpdatedPushUp",
                                 "OMErrorPushUp"},
        journal);
    // Takes the same class as one of the entries of `conferences`, which gives the tests a push
    // with two receivers.
    std::shared_ptr<RecordingPushManager> badges = std::make_shared<RecordingPushManager>(
        "badge", std::vector<std::string>{"OMInvitationReceivedPushUp"}, journal);
    std::shared_ptr<RecordingPushManager> users = std::make_shared<RecordingPushManager>(
        "user", std::vector<std::string>{"OMPresenceUpdatedPushUp"}, journal);
};

TEST_F(PushAggregatorTest, APushOfTheMainSessionReachesEveryManagerOfItsClassOnTheMainThread) {
    deliver(invitationPush(kConference), kMainConnection);
    EXPECT_EQ(journal, (std::vector<std::string>{"conference:handleOMInvitationReceivedPushUp:",
                                                 "badge:handleOMInvitationReceivedPushUp:"}));
    // Comparing with a one-element vector checks two things at once: a single call, and that it
    // ran on the main thread.
    EXPECT_EQ(conferences->onMainThread, std::vector<bool>{true});
    EXPECT_EQ(badges->onMainThread, std::vector<bool>{true});
    ASSERT_EQ(conferences->payloads.size(), 1U);
    // Managers receive the payload taken out of the envelope, not the OMPushUp around it.
    EXPECT_EQ(conferences->payloads[0]->GetDescriptor()->name(), "OMInvitationReceivedPushUp");
    EXPECT_TRUE(users->payloads.empty());
}

TEST_F(PushAggregatorTest, PushesAreAcceptedOnlyFromTheConnectionsThatMaySendThem) {
    struct Case {
        const char* name;
        std::shared_ptr<const OMClientMessageUp> push;
        std::uint64_t connection;
        bool delivered;
    };
    // The rows show three rules. A conference push passes on its own conference's connection and
    // on the main session, an account push passes on the main session only, and an error also
    // passes on a conference connection. A connection without a role delivers none of them.
    const std::vector<Case> cases = {
        {"ConferencePushOnItsConference", userStatusPush(kConference), kConferenceConnection, true},
        {"ConferencePushOnAnotherConference", userStatusPush(kConference),
         kOtherConferenceConnection, false},
        {"ConferencePushOnTheMainSession", userStatusPush(kConference), kMainConnection, true},
        {"ConferencePushOnAOneShotConnection", userStatusPush(kConference), kOneShotConnection,
         false},
        {"AccountPushOnAConference", presencePush(), kConferenceConnection, false},
        {"AccountPushOnTheMainSession", presencePush(), kMainConnection, true},
        {"AccountPushOnAOneShotConnection", presencePush(), kOneShotConnection, false},
        {"ErrorOnAConference", errorPush(), kConferenceConnection, true},
        {"ErrorOnAOneShotConnection", errorPush(), kOneShotConnection, false},
    };
    for (const Case& c : cases) {
        // Without clearing, entries of earlier rows would be counted in later ones.
        journal.clear();
        deliver(c.push, c.connection);
        // One entry is enough for a delivered push because each class used in the table has a
        // single subscribed manager. An invitation would give two, from "conference" and "badge".
        EXPECT_EQ(journal.size(), c.delivered ? 1U : 0U) << c.name;
    }
    // The capture collects over the whole loop, so this shows that at least one drop was logged,
    // not one line for each dropped row.
    EXPECT_TRUE(logs.sink().contains("dropped")) << "a dropped push leaves a line";
}

TEST_F(PushAggregatorTest, ForgottenConnectionsDeliverNothing) {
    // Takes the role away again, which puts the id in the same position as kOneShotConnection; the
    // same push is accepted from it while the role stands.
    container->object<ConnectionRoleRegistry>()->forgetConnection(kMainConnection);
    deliver(presencePush(), kMainConnection);
    EXPECT_TRUE(journal.empty());
}

TEST_F(PushAggregatorTest, TheLogNamesClassesAndSizesButNoContent) {
    deliver(invitationPush(kConference), kMainConnection);
    // The 61 counts the push listeners that try to extract a payload, not the three subscribed
    // managers. It equals the number of rows in kListenerTable of the listener tests, so adding a
    // listener changes this text too.
    EXPECT_TRUE(logs.sink().contains("Trying to propagate to: 61 listener(s)"));
    EXPECT_TRUE(logs.sink().contains("Push class: OMPushUp"));
    EXPECT_TRUE(logs.sink().contains("Received push(OMInvitationReceivedPushUp): "));
    EXPECT_FALSE(logs.sink().contains("secret-token"));
}

TEST_F(PushAggregatorTest, AFailingManagerDoesNotKeepThePushFromTheOthers) {
    auto failing = std::make_shared<ThrowingManager>();
    auto late = std::make_shared<RecordingPushManager>(
        "late", std::vector<std::string>{"OMInvitationReceivedPushUp"}, journal);
    // Removed so that the journal holds just the manager called before the failing one and the one
    // called after it.
    aggregator->unsubscribe(badges.get());
    // Has to be subscribed before `late`: only a manager called after the throw can show that the
    // exception did not end the round.
    aggregator->subscribe(failing);
    aggregator->subscribe(late);
    deliver(invitationPush(kConference), kMainConnection);
    EXPECT_EQ(journal, (std::vector<std::string>{"conference:handleOMInvitationReceivedPushUp:",
                                                 "late:handleOMInvitationReceivedPushUp:"}));
}

TEST_F(PushAggregatorTest, AManagerThatSubscribesTwiceHearsEachPayloadOnce) {
    // The fixture has already subscribed this manager, so this is the second time; counting it
    // twice would give two payloads below.
    aggregator->subscribe(users);
    deliver(presencePush(), kMainConnection);
    EXPECT_EQ(users->payloads.size(), 1U);
}

TEST_F(PushAggregatorTest, AManagerWithoutTheEntryForAClassItNamesIsAProgrammingError) {
    class Careless : public PushHandlerBase {
      public:
        // Claims every class although addHandler was never called, so handle finds no entry and
        // must throw instead of losing the payload quietly.
        bool canHandleType(std::string_view) const override { return true; }
    } careless;
    auto payload = std::make_shared<OMPresenceUpdatedPushUp>();
    EXPECT_THROW(careless.handle(payload), std::invalid_argument);
}

TEST_F(PushAggregatorTest, PushesOfTwoConnectionsAreHandledAtOnce) {
    std::thread main([&] {
        for (int i = 0; i < 50; ++i) {
            // Calls process directly instead of deliver, which would join a thread and drain the
            // queue for each push and so leave no overlap between the two connections.
            aggregator->process(presencePush(), origin(kMainConnection));
        }
    });
    std::thread conference([&] {
        for (int i = 0; i < 50; ++i) {
            aggregator->process(userStatusPush(kConference), origin(kConferenceConnection));
        }
    });
    auto subscriber = std::make_shared<RecordingPushManager>(
        "extra", std::vector<std::string>{"OMPresenceUpdatedPushUp"}, journal);
    // Subscribes while both threads are delivering, so the list of managers changes under them.
    // How many payloads this manager gets depends on timing and is therefore not checked.
    aggregator->subscribe(subscriber);
    main.join();
    conference.join();
    // Runs only after both joins, when all 100 pushes have been processed, so the counts of 50
    // below are exact.
    mainQueue.queue().drain();
    EXPECT_EQ(users->payloads.size(), 50U);
    EXPECT_EQ(conferences->payloads.size(), 50U);
}

TEST_F(PushAggregatorTest, OverLoopbackThePushOfTheMainSessionArrivesAndThatOfAOneShotDoesNot) {
    // Real connections number themselves process-wide: one of them may get an id the
    // fixture made up for a session.
    auto roles = container->object<ConnectionRoleRegistry>();
    // kOneShotConnection is left out because it never had a role to forget.
    for (auto madeUp : {kMainConnection, kConferenceConnection, kOtherConferenceConnection}) {
        roles->forgetConnection(madeUp);
    }
    testpeer::ScriptedPeer peer;
    // Makes a connection factory that also stores its result in the caller's variable, which is
    // how the test gets at the connection, and its id, that a client creates for itself.
    auto capturing = [](std::shared_ptr<ProtobufConnection>& made) {
        return [&made](const ConnectionConfiguration&) {
            made = ProtobufConnection::create({});
            return made;
        };
    };
    std::shared_ptr<ProtobufConnection> mainConnection;
    std::shared_ptr<ProtobufConnection> oneShotConnection;
    // Installed as the client is made, as the start-up's wiring does, or given to it.
    auto mainClient = ProtobufClient::create(capturing(mainConnection));
    aggregator->addClient(mainClient);
    auto oneShotClient = ProtobufClient::create(capturing(oneShotConnection), aggregator);
    EXPECT_THROW(aggregator->addClient(nullptr), std::invalid_argument);
    EXPECT_THROW(aggregator->removeClient(nullptr), std::invalid_argument);
    ConnectionConfiguration configuration;
    configuration.host = "127.0.0.1";
    configuration.port = peer.port();
    configuration.connectionTimeout = 5s;

    platform::Error error;
    // Success is read from the error: its domain stays empty when the connection was made.
    mainClient->connect(configuration, &error);
    ASSERT_TRUE(error.domain.empty()) << error.description;
    // Fetched straight after each connect, so the peer's end is matched with the right client.
    // With both clients connected first, the two ends could not be told apart.
    auto mainPeer = peer.nextConnection();
    // Possible only now, since the id belongs to the connection the factory made. The one-shot
    // client's connection is deliberately given no role.
    roles->setMainConnection(mainConnection->connectionId());
    oneShotClient->connect(configuration, &error);
    ASSERT_TRUE(error.domain.empty()) << error.description;
    auto oneShotPeer = peer.nextConnection();
    ASSERT_TRUE(mainPeer && oneShotPeer);

    oneShotPeer->send(*invitationPush(kConference));
    // Waiting for the log line proves that the one-shot's push was processed and refused before
    // the main session sends, so the single payload counted later can only be the second one.
    ASSERT_TRUE(mainQueue.queue().runUntil([&] { return logs.sink().contains("dropped"); }, 10s));
    mainPeer->send(*invitationPush(kConference));
    ASSERT_TRUE(mainQueue.queue().runUntil([&] { return conferences->payloads.size() == 1; }, 10s));
    // Runs whatever is still queued, so a surplus delivery would show up in the count.
    mainQueue.queue().drain();
    EXPECT_EQ(conferences->payloads.size(), 1U);
    EXPECT_EQ(conferences->onMainThread, std::vector<bool>{true});

    // Taken off the client, the aggregator hears nothing more from it.
    aggregator->removeClient(mainClient);
    mainPeer->send(*invitationPush(kConference));
    mainPeer->send(*invitationPush(kConference));
    // The condition never holds, so the queue runs for the full 100 ms and gives a late push time
    // to arrive; the result says nothing and is ignored.
    mainQueue.queue().runUntil([] { return false; }, 100ms);
    EXPECT_EQ(conferences->payloads.size(), 1U);
    mainClient->disconnect();
    oneShotClient->disconnect();
}

}  // namespace
