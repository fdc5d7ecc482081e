// Routing of server messages by a client over a loopback peer: responses to
// their collectors on the reading thread, pushes to the one listener on the
// delivery queue, tagged with their connection; connects and disconnects.
#include "core/connection/ConnectionErrors.h"
#include "core/connection/client/ProtobufClient.h"
#include "core/connection/client/PushFilter.h"
#include "core/connection/client/ResponseIdFilter.h"
#include "pushes/PushUp.pb.h"
#include "responses/Response.pb.h"
#include "tests/core/connection/support/RecordingListener.h"
#include "tests/core/connection/support/ScriptedPeer.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Runs a real client against a scripted peer on the loopback interface. Each test calls connect()
// first when it needs the peer's end of the connection, which is then held in server, and drives
// the client by sending messages from there. Presence pushes carry a timestamp that the tests use
// as a serial number to tell which push arrived and in what order. Collectors take responses by
// message id, while the recording listener stores pushes with their origin.
std::shared_ptr<const OMClientMessageUp> presencePush(std::int64_t timestamp) {
    auto presence = OMOwnPresenceUpdatedPushUp::builder().setTimestamp(timestamp).build();
    return testpeer::push(OMPushUpRoot::ownPresenceUpdatedPushUp(), *presence);
}

// Reads back the serial number set by presencePush; meant for those pushes, as it does not check
// which payload is present.
std::int64_t pushedTimestamp(const OMClientMessageUp& message) {
    return message.pushUp().getExtension(OMPushUpRoot::ownPresenceUpdatedPushUp()).timestamp();
}

class ProtobufClientTest : public testing::Test {
  protected:
    ConnectionConfiguration configuration() const {
        ConnectionConfiguration made;
        made.host = "127.0.0.1";
        made.port = peer.port();
        made.connectionTimeout = 5s;
        return made;
    }

    // Returns void because the ASSERT macros return from the function they stand in. A second call
    // replaces server, so a test that still needs the first connection copies the pointer
    // beforehand.
    void connect() {
        platform::Error error;
        client->connect(configuration(), &error);
        ASSERT_TRUE(error.domain.empty()) << error.domain << " " << error.description;
        server = peer.nextConnection();
        ASSERT_TRUE(server);
    }

    // Members are destroyed in reverse order, so the client goes before the listener and the peer.
    // The listener also has to precede the client, whose initializer uses it.
    testpeer::ScriptedPeer peer;
    std::shared_ptr<testpeer::RecordingListener> aggregator =
        std::make_shared<testpeer::RecordingListener>();
    std::shared_ptr<ProtobufClient> client = ProtobufClient::create({}, aggregator);
    std::shared_ptr<testpeer::PeerConnection> server;
};

TEST_F(ProtobufClientTest, PushesReachTheListenerInOrderTaggedWithTheirConnection) {
    connect();
    for (int index = 1; index <= 20; ++index) {
        server->send(*presencePush(index));
    }
    // A response is never passed to a listener of pushes.
    server->send(*testpeer::acknowledgement(5));
    // Sent after the response on the same stream: had the response reached the listener, it would
    // take position 20, where push 21 is expected.
    server->send(*presencePush(21));

    auto heard = aggregator->waitFor(21);
    ASSERT_EQ(heard.size(), 21u);
    for (int index = 0; index < 21; ++index) {
        EXPECT_EQ(pushedTimestamp(*heard[index].message), index + 1);
        EXPECT_NE(heard[index].origin.connectionId, 0u);
        EXPECT_EQ(heard[index].origin.connectionId, heard[0].origin.connectionId);
        EXPECT_EQ(heard[index].origin.endPoint.port(), peer.port());
    }

    // A new connection is a new origin.
    const auto first = heard[0].origin.connectionId;
    // The listener is not added again; it stays registered across connections.
    connect();
    server->send(*presencePush(99));
    heard = aggregator->waitFor(22);
    ASSERT_EQ(heard.size(), 22u);
    EXPECT_NE(heard[21].origin.connectionId, first);
}

TEST_F(ProtobufClientTest, ResponseWakesItsRequestWhileTheListenerIsBusy) {
    std::promise<void> release;
    // A shared future can be copied into the callback and waited on again for each later push.
    std::shared_future<void> released = release.get_future().share();
    aggregator->onProcess = [released] { released.wait(); };
    connect();

    // Created before the peer answers, so that the response cannot arrive with no collector to
    // take it.
    auto collector = client->createCollector(std::make_unique<ResponseIdFilter>(41));
    server->send(*presencePush(1));  // holds the delivery queue
    // Its id does not match the filter, so the collector must pass over it and go on waiting for
    // 41.
    server->send(*testpeer::acknowledgement(40));
    server->send(*testpeer::acknowledgement(41));

    // The listener is still blocked here, so a response queued behind the push would not arrive
    // and this would time out.
    auto message = collector->nextResult(5s);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->response().messageId(), 41);
    release.set_value();
    EXPECT_EQ(aggregator->waitFor(1).size(), 1u);
    client->removeCollector(collector);
    EXPECT_EQ(client->collectorCount(), 0u);
}

TEST_F(ProtobufClientTest, OneListenerAtATime) {
    connect();
    auto second = std::make_shared<testpeer::RecordingListener>();
    // Takes the place of the aggregator, which was the listener since the client was created.
    client->addListener(second, std::make_unique<PushFilter>());
    client->removeListener(aggregator.get());  // not the listener: changes nothing
    server->send(*presencePush(1));
    EXPECT_EQ(second->waitFor(1).size(), 1u);

    client->removeListener(second.get());
    server->send(*presencePush(2));
    auto third = std::make_shared<testpeer::RecordingListener>();
    client->addListener(third, std::make_unique<PushFilter>());
    server->send(*presencePush(3));
    auto heard = third->waitFor(1);
    ASSERT_FALSE(heard.empty());
    // Push 2 may be delivered before or after the third listener is added. If it was heard first,
    // wait for one more so that the last entry is push 3.
    if (pushedTimestamp(*heard.back().message) == 2) {
        heard = third->waitFor(2);
    }
    EXPECT_EQ(pushedTimestamp(*heard.back().message), 3);
    // Push 2 reached the third listener or nobody, never a removed or replaced one.
    EXPECT_EQ(second->waitFor(2, 0ms).size(), 1u);
    EXPECT_TRUE(aggregator->waitFor(1, 0ms).empty());
}

TEST_F(ProtobufClientTest, DisconnectEndsTheWaitingRequestAtOnce) {
    connect();
    auto collector = client->createCollector(std::make_unique<ResponseIdFilter>(1));
    // The collector may wait 120 seconds but the test allows 60, so finishing in time shows that
    // the disconnect ended the wait.
    auto waited = std::async(std::launch::async, [&] { return collector->nextResult(120s); });
    client->disconnect();
    ASSERT_EQ(waited.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(waited.get(), nullptr);
    EXPECT_TRUE(server->waitUntilClosedByClient());
    EXPECT_FALSE(client->connected());
}

TEST_F(ProtobufClientTest, PeerCloseEndsTheWaitingRequestAndRequestsAfterIt) {
    connect();
    auto collector = client->createCollector(std::make_unique<ResponseIdFilter>(1));
    auto waited = std::async(std::launch::async, [&] { return collector->nextResult(120s); });
    server->close();
    ASSERT_EQ(waited.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(waited.get(), nullptr);

    // A collector made after the close gets null too, as no response can come.
    auto late = client->createCollector(std::make_unique<ResponseIdFilter>(2));
    EXPECT_EQ(late->nextResult(60s), nullptr);
}

TEST_F(ProtobufClientTest, SecondConnectClosesTheFirstConnection) {
    connect();
    auto first = server;
    connect();
    EXPECT_TRUE(first->waitUntilClosedByClient());
    EXPECT_TRUE(client->connected());
    EXPECT_EQ(peer.acceptedCount(), 2u);
}

TEST_F(ProtobufClientTest, FailedConnectLeavesNoConnection) {
    auto config = configuration();
    config.port = testpeer::ScriptedPeer::closedPort();
    platform::Error error;
    client->connect(config, &error);
    EXPECT_TRUE(error.is(ConnectionErrorDomain, static_cast<int>(ConnectionError::NotConnected)));
    EXPECT_FALSE(client->connected());

    // A port that does not fit is refused, not wrapped into one that does.
    config.port = (std::int64_t{1} << 32) + peer.port();
    // Cleared so that the error from the refused port cannot satisfy the next check.
    error = {};
    client->connect(config, &error);
    EXPECT_FALSE(error.domain.empty());
    // Neither attempt may reach the peer. With port 40000 the value is 4295007296, whose low 32
    // bits are 40000 again, so a cut-down number would have connected.
    EXPECT_EQ(peer.acceptedCount(), 0u);
}

}  // namespace
