/*
 * Checks how a connector opens, writes and ends a connection over real loopback sockets. Misuse is
 * reported at once through the error argument, while network failures come later as delegate
 * events, so the tests read the first directly and wait for the second. Tests built on
 * ConnectedPair start after the "connected" event, which therefore heads their expected lists.
 * Comparing whole event lists also catches events that are doubled or out of order.
 */
#include "ConnectorTestSupport.h"
#include "platform/di/Container.h"

#include <atomic>
#include <string>
#include <vector>

namespace {

using Bytes = KTTCPConnector::Bytes;
using namespace std::chrono_literals;

class TCPConnectorConnection : public QuietLog {};

// 65536 is one above the highest TCP port, and 0 and -1 lie below the usable range. The empty host
// comes with a valid port, so only the host can be the reason for that refusal.
TEST_F(TCPConnectorConnection, UnusableEndPointsAreRefusedAtOnce) {
    const struct {
        const char* host;
        std::int32_t port;
    } cases[] = {{"127.0.0.1", 65536},
                 {"127.0.0.1", 70000},
                 {"127.0.0.1", 0},
                 {"127.0.0.1", -1},
                 {"", 10001}};
    for (const auto& c : cases) {
        // Has to exist before the open, whose log lines are checked below.
        platform::log::ScopedCapture capture;
        KTTCPConnector connector;
        auto delegate = std::make_shared<FramingDelegate>();
        connector.setDelegate(delegate);
        platform::Error error;
        connector.openConnectionToEndPoint(KTIPEndPoint(c.host, c.port), 10s, &error);

        EXPECT_TRUE(error.is(KTTCPConnectorErrorDomain,
                             static_cast<int>(KTTCPConnectorError::InvalidEndPoint)))
            << c.host << ":" << c.port << " gave " << error.domain << " " << error.code;
        EXPECT_TRUE(capture.sink().contains("CONNECTION - Connection error : "));
        EXPECT_TRUE(capture.sink().contains(
            "CONNECTION - Connecting to endpoint : KTIPEndPoint : host = " + std::string(c.host) +
            " port = " + std::to_string(c.port)));
        EXPECT_FALSE(connector.isConnected());
        // The refusal is told through the error argument alone; the delegate hears nothing.
        EXPECT_TRUE(delegate->events().empty());
    }
}

// A connector can be opened only once, so a shared instance would be of no use to its second user.
TEST_F(TCPConnectorConnection, ContainerMakesANewConnectorForEveryLookup) {
    platform::di::Container container;
    const auto first = container.object<KTTCPConnector>();
    const auto second = container.object<KTTCPConnector>();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->isConnected());
}

TEST_F(TCPConnectorConnection, ConnectorIsOpenedOnlyOnce) {
    ConnectedPair pair;
    platform::Error error;
    pair.connector->openConnectionToEndPoint(KTIPEndPoint("127.0.0.1", pair.peer.port()), 10s,
                                             &error);
    EXPECT_TRUE(
        error.is(KTTCPConnectorErrorDomain, static_cast<int>(KTTCPConnectorError::AlreadyOpened)));
    // The refused second open must leave the running connection up.
    EXPECT_TRUE(pair.connector->isConnected());
}

// With a time-out far longer than the wait, only an at-once refusal can
// produce ConnectFailed in time.
TEST_F(TCPConnectorConnection, ConnectToAClosedPortFailsAtOnce) {
    KTTCPConnector connector;
    auto delegate = std::make_shared<FramingDelegate>();
    connector.setDelegate(delegate);
    platform::Error error;
    connector.openConnectionToEndPoint(KTIPEndPoint("127.0.0.1", LoopbackPeer::closedPort()), 600s,
                                       &error);
    // The end point itself is valid, so the open reports no error; the refusal arrives through the
    // delegate.
    EXPECT_TRUE(error.domain.empty());

    EXPECT_EQ(delegate->waitForEnd(),
              std::vector<std::string>{errorEvent(KTTCPConnectorError::ConnectFailed)});
    EXPECT_FALSE(connector.isConnected());
}

TEST_F(TCPConnectorConnection, ConnectWithoutAnswerFailsAtTheTimeOut) {
    SilentListener silent;
    // If all the filling connects were answered, no time-out can be provoked here, so the test is
    // skipped and not failed.
    if (!silent.saturated()) {
        GTEST_SKIP() << "this kernel answers every connect";
    }
    KTTCPConnector connector;
    auto delegate = std::make_shared<FramingDelegate>();
    connector.setDelegate(delegate);
    platform::Error error;
    connector.openConnectionToEndPoint(KTIPEndPoint("127.0.0.1", silent.port()), 200ms, &error);

    // The 200 ms time-out lies far below the delegate's own wait of ten seconds, so a slow machine
    // still sees the event.
    EXPECT_EQ(delegate->waitForEnd(),
              std::vector<std::string>{errorEvent(KTTCPConnectorError::ConnectTimedOut)});
}

TEST_F(TCPConnectorConnection, HostNameIsResolved) {
    LoopbackPeer peer;
    KTTCPConnector connector;
    auto delegate = std::make_shared<FramingDelegate>();
    connector.setDelegate(delegate);
    platform::Error error;
    connector.openConnectionToEndPoint(KTIPEndPoint("localhost", peer.port()), 10s, &error);
    ASSERT_TRUE(peer.accept());
    EXPECT_EQ(delegate->waitForEvents(1), std::vector<std::string>{"connected"});
    EXPECT_TRUE(connector.isConnected());
}

TEST_F(TCPConnectorConnection, WritesGoOutInOrderAndBeforeTheClose) {
    ConnectedPair pair;
    std::string expected;
    for (int i = 0; i < 100; ++i) {
        // The number and the semicolon make a lost, repeated or swapped message show up in the
        // comparison.
        const std::string message = "message " + std::to_string(i) + ";";
        pair.connector->sendData(Bytes(message.begin(), message.end()));
        expected += message;
    }
    // Called right after the last write, when messages may still be queued; they must go out
    // first.
    pair.connector->closeConnection();

    // Returns once the connector has closed its side, so the comparison covers the whole stream.
    const Bytes received = pair.peer.receiveUntilEndOfStream();
    EXPECT_EQ(std::string(received.begin(), received.end()), expected);
    EXPECT_EQ(pair.delegate->waitForEnd(), (std::vector<std::string>{"connected", "disconnected"}));
    EXPECT_FALSE(pair.connector->isConnected());
}

// A peer that stops reading cannot hold the close: the writes get the close
// time-out, then the socket closes anyway.
TEST_F(TCPConnectorConnection, CloseIsBoundedWhenThePeerStopsReading) {
    KTTCPConnectorSettings settings;
    settings.closeTimeout = 50ms;
    ConnectedPair pair(settings);
    pair.connector->sendData(Bytes(32 * 1024 * 1024, 'w'));  // far beyond the socket buffers

    pair.connector->closeConnection();

    // Running out of the close time-out still counts as a normal close: the event is
    // "disconnected", not an error.
    EXPECT_EQ(pair.delegate->waitForEnd(), (std::vector<std::string>{"connected", "disconnected"}));
}

TEST_F(TCPConnectorConnection, CloseWakesAFramedReadThatWaitsForTheRestOfAFrame) {
    ConnectedPair pair;
    // The prefix of 100 is one byte, so with the 'x' the peer sends 2 of the frame's 101 bytes.
    Bytes partial = prefixOf(100);
    partial.push_back('x');
    pair.peer.send(partial);
    pair.delegate->waitForDeliveries(1);  // the delegate now waits for 99 more bytes

    pair.connector->closeConnection();

    // The waiting read has to return before the end is announced, hence "read-ended" comes ahead
    // of "disconnected".
    EXPECT_EQ(pair.delegate->waitForEnd(),
              (std::vector<std::string>{"connected", "read-ended", "disconnected"}));
}

TEST_F(TCPConnectorConnection, CloseBeforeOpenOrAfterEndDoesNothing) {
    KTTCPConnector unopened;
    unopened.closeConnection();
    // Without a connection the read returns empty at once; waiting for four bytes would hang the
    // test.
    EXPECT_TRUE(unopened.readMessageOfSize(4).empty());

    ConnectedPair pair;
    pair.connector->closeConnection();
    // Makes sure that the calls below meet a connection that has fully ended, not one still
    // closing.
    pair.delegate->waitForEnd();
    pair.connector->closeConnection();
    pair.connector->sendData(Bytes{1, 2, 3});
    EXPECT_TRUE(pair.connector->getFirstBytesOfLength(1).empty());
    // The second close must not announce a second "disconnected", nor the late write an error.
    EXPECT_EQ(pair.delegate->events(), (std::vector<std::string>{"connected", "disconnected"}));
}

// The connection that owns the connector may drop it from inside a callback;
// the connector's own threads then finish without touching it.
TEST_F(TCPConnectorConnection, DelegateMayDestroyTheConnectorFromItsCallbacks) {
    // One case destroys the connector from the data callback, the other from the error callback.
    // Triggers are compared as prefixes, so "error:" matches whatever code follows.
    const struct {
        const char* trigger;
        bool peerSendsFrame;
    } cases[] = {{"frame:hello", true}, {"error:", false}};
    for (const auto& c : cases) {
        LoopbackPeer peer;
        auto delegate = std::make_shared<FramingDelegate>();
        // The callback comes only after the peer acts, long after the set-up.
        std::unique_ptr<KTTCPConnector> connector = std::make_unique<KTTCPConnector>();
        std::atomic<bool> destroyed{false};
        // Set before the connector gets the delegate, because the connector's threads read
        // afterEvent without a lock.
        delegate->afterEvent = [&](const std::string& event) {
            if (event.starts_with(c.trigger)) {
                connector.reset();
                // Set after reset() returns, so true means that the destructor has finished.
                // Atomic, because the test thread polls it.
                destroyed = true;
            }
        };
        connector->setDelegate(delegate);
        platform::Error error;
        connector->openConnectionToEndPoint(KTIPEndPoint("127.0.0.1", peer.port()), 10s, &error);
        ASSERT_TRUE(peer.accept());
        delegate->waitForEvents(1);
        if (c.peerSendsFrame) {
            peer.send(frameOf("hello"));
        } else {
            peer.closeConnection();
        }
        // The event is recorded before afterEvent runs, so its arrival does not yet prove the
        // destruction; the loop below waits for the flag, for ten seconds at most.
        delegate->waitForEvents(2);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!destroyed && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        EXPECT_TRUE(destroyed) << c.trigger;
    }
}

}  // namespace
