// The framed connection against a scripted loopback peer: frames of every prefix
// size in stream order, split and empty frames, streams that cannot be framed,
// closes, and the keep-alive.
#include "core/connection/ConnectionErrors.h"
#include "core/connection/framing/ProtobufConnection.h"
#include "envelope/ClientError.pb.h"
#include "pushes/PushUp.pb.h"
#include "responses/Response.pb.h"
#include "tests/core/connection/support/Hex.h"
#include "tests/core/connection/support/RecordingConnectionDelegate.h"
#include "tests/core/connection/support/ScriptedPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <optional>
#include <span>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testpeer::bytes;
using testpeer::hex;

// A response whose error carries a text of `size` characters: bodies of any size.
std::shared_ptr<const OMClientMessageUp> sizedResponse(std::int32_t messageId, std::size_t size) {
    // The text is wrapped in an error inside a response, so the encoded body is somewhat larger
    // than size.
    auto error = OMNotFoundError::builder().setMessage(std::string(size, 'x')).build();
    return testpeer::errorResponse(messageId, OMResponseRoot::notFoundErrorResponse(), *error);
}

// Undoes sizedResponse: the error response is an extension of the response, and the not-found
// error is an extension of that.
std::size_t carriedTextSize(const OMClientMessageUp& message) {
    const auto& error = message.response().getExtension(OMResponseRoot::errorResponse());
    return error.getExtension(OMResponseRoot::notFoundErrorResponse()).message().size();
}

// Input bytes for readPrefix and the result expected from them.
struct PrefixCase {
    const char* wire;
    std::optional<std::uint32_t> length;  // none: incomplete or malformed
    // Bytes taken up by the prefix itself, zero when no length was decoded.
    std::size_t size;
    // Separates the two ways of having no length: false means more bytes may complete it, true
    // means no further byte can.
    bool malformed;
};

TEST(ProtobufConnectionPrefixTest, DecodesEveryPrefixSizeAndRefusesWhatIsNoLength) {
    // Each byte gives seven bits, lowest group first, and its top bit says that another follows:
    // 80 01 is 0 + 1 * 128 = 128. Five bytes ending in 07 give 2^31 - 1, the largest length
    // accepted; ending in 0F they give 2^32 - 1 and are refused, as is a fifth byte that still
    // announces a sixth.
    const PrefixCase cases[] = {
        {"05", 5, 1, false},
        {"7F", 127, 1, false},
        {"80 01", 128, 2, false},
        {"FF FF 7F", (1u << 21) - 1, 3, false},
        {"80 80 80 01", 1u << 21, 4, false},
        {"80 80 80 80 01", 1u << 28, 5, false},
        {"FF FF FF FF 07", 2147483647u, 5, false},
        {"05 FF FF", 5, 1, false},  // only the prefix is read
        {"", std::nullopt, 0, false},
        {"FF FF FF", std::nullopt, 0, false},  // waits for a fourth byte
        {"FF FF FF FF 0F", std::nullopt, 0, true},
        {"FF FF FF FF FF 01", std::nullopt, 0, true},
    };
    for (const PrefixCase& row : cases) {
        SCOPED_TRACE(row.wire);
        // Kept in a named variable because the span below points into it.
        const std::string wire = bytes(row.wire);
        platform::Error error;
        auto prefix = ProtobufConnection::readPrefix(
            std::span(reinterpret_cast<const std::uint8_t*>(wire.data()), wire.size()), &error);
        // Stops the test on a mismatch, since the block below reads both optionals once prefix is
        // set.
        ASSERT_EQ(prefix.has_value(), row.length.has_value());
        if (prefix) {
            EXPECT_EQ(prefix->length, *row.length);
            EXPECT_EQ(prefix->size, row.size);
        }
        // Checked for each row in both directions, so an incomplete prefix must not be reported as
        // malformed.
        EXPECT_EQ(
            error.is(ConnectionErrorDomain, static_cast<int>(ConnectionError::MalformedFrame)),
            row.malformed);
    }
}

class ProtobufConnectionTest : public testing::Test {
  protected:
    // Makes a new connection with the current delegate and takes the peer's end of it. Tests that
    // open more than once replace delegate first when they need a fresh record.
    void open(ProtobufConnectionSettings settings = {}) {
        connection = ProtobufConnection::create(settings);
        // Set before connecting, so that a message or close arriving right after the connect is
        // not missed.
        connection->setDelegate(delegate);
        platform::Error error;
        // Taken before the connect starts, so time measured from here is at least as long as the
        // connection has existed. The lower bounds in the keep-alive test rely on this.
        connectedAt = std::chrono::steady_clock::now();
        connection->connectToEndPoint(peer.endPoint(), 5s, &error);
        ASSERT_TRUE(error.domain.empty()) << error.domain << " " << error.description;
        ASSERT_TRUE(connection->isConnected());
        server = peer.nextConnection();
        ASSERT_TRUE(server);
    }

    testpeer::ScriptedPeer peer;
    std::shared_ptr<testpeer::RecordingConnectionDelegate> delegate =
        std::make_shared<testpeer::RecordingConnectionDelegate>();
    std::shared_ptr<ProtobufConnection> connection;
    std::shared_ptr<testpeer::PeerConnection> server;
    std::chrono::steady_clock::time_point connectedAt;
};

TEST_F(ProtobufConnectionTest, FramesOfEveryPrefixSizeInOneWriteArriveInStreamOrder) {
    open();
    // Bodies with one- to four-byte prefixes, and an empty frame among them.
    const std::vector<std::size_t> sizes = {1, 100, 127, 128, 300, 20000, 3000000};
    std::string stream;
    for (std::size_t index = 0; index < sizes.size(); ++index) {
        stream +=
            sizedResponse(static_cast<std::int32_t>(index + 1), sizes[index])->encodeDelimited();
        // A zero length is a whole frame with no body. It must produce no message and must not
        // disturb the frames after it, so the expected count stays at sizes.size().
        if (index == 2) {
            stream += bytes("00");
        }
    }
    // Sent as one string, so one read can hold several frames or end inside one, and the reader
    // has to find the borders itself.
    server->sendRaw(stream);

    auto messages = delegate->waitForMessages(sizes.size());
    ASSERT_EQ(messages.size(), sizes.size());
    for (std::size_t index = 0; index < sizes.size(); ++index) {
        // Ids were given out as index + 1, so matching them proves the order as well as the
        // arrival.
        EXPECT_EQ(messages[index]->response().messageId(), static_cast<std::int32_t>(index + 1));
        EXPECT_EQ(carriedTextSize(*messages[index]), sizes[index]);
    }
    EXPECT_EQ(delegate->closeCount(), 0u);
}

TEST_F(ProtobufConnectionTest, FrameArrivingOneByteAtATimeIsDecodedOnce) {
    open();
    // A text of 200 characters makes the body longer than 127 bytes, so the prefix takes two bytes
    // and can be split.
    const std::string frame = sizedResponse(7, 200)->encodeDelimited();
    for (std::size_t index = 0; index < frame.size(); ++index) {
        server->sendRaw(frame.substr(index, 1));
        // Pausing for the first four bytes covers the prefix and the start of the body without
        // slowing down the rest of the frame.
        if (index < 4) {
            // Lets the prefix bytes arrive apart, so the reader has to complete them.
            std::this_thread::sleep_for(2ms);
        }
    }
    // A second frame shows that the reader stopped exactly at the end of the first; had that one
    // been decoded twice, id 7 would stand in this one's place.
    server->send(*sizedResponse(8, 1));

    auto messages = delegate->waitForMessages(2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0]->response().messageId(), 7);
    EXPECT_EQ(carriedTextSize(*messages[0]), 200u);
    EXPECT_EQ(messages[1]->response().messageId(), 8);
}

TEST_F(ProtobufConnectionTest, PushesDecodeWithTheirPayloads) {
    open();
    auto presence = OMOwnPresenceUpdatedPushUp::builder().setTimestamp(1234).build();
    server->send(*testpeer::push(OMPushUpRoot::ownPresenceUpdatedPushUp(), *presence));

    auto messages = delegate->waitForMessages(1);
    ASSERT_EQ(messages.size(), 1u);
    ASSERT_TRUE(messages[0]->hasPushUp());
    ASSERT_TRUE(messages[0]->pushUp().hasExtension(OMPushUpRoot::ownPresenceUpdatedPushUp()));
    EXPECT_EQ(
        messages[0]->pushUp().getExtension(OMPushUpRoot::ownPresenceUpdatedPushUp()).timestamp(),
        1234);
}

// Bytes that end a stream, with the error the delegate should be given for them.
struct BadStreamCase {
    const char* name;
    const char* wire;
    ConnectionError expected;
};

TEST_F(ProtobufConnectionTest, StreamThatCannotBeFramedClosesWithAnErrorAfterTheGoodFrames) {
    // The third row is just over the limit set below: 81 08 is 1 + 8 * 128 = 1025 against a
    // maximum of 1024. The last row has an acceptable length of 3, so it gets past the framing and
    // fails when the body is decoded.
    const BadStreamCase cases[] = {
        {"six-byte prefix", "FF FF FF FF FF 01", ConnectionError::MalformedFrame},
        {"length above 2^31 - 1", "FF FF FF FF 0F", ConnectionError::MalformedFrame},
        {"over the maximum frame size", "81 08", ConnectionError::FrameTooLarge},
        {"body that is no server message", "03 FF FF FF", ConnectionError::UndecodableMessage},
    };
    for (const BadStreamCase& row : cases) {
        SCOPED_TRACE(row.name);
        // A new record for each row, otherwise the message and close of the row before would be
        // counted again.
        delegate = std::make_shared<testpeer::RecordingConnectionDelegate>();
        ProtobufConnectionSettings settings;
        settings.maximumFrameSize = 1024;
        open(settings);
        // The good frame and the bad bytes go out together, so the reader may meet the error while
        // the good message is still to be delivered.
        server->sendRaw(sizedResponse(1, 10)->encodeDelimited() + bytes(row.wire));

        auto closed = delegate->waitForClose();
        ASSERT_TRUE(closed);
        EXPECT_TRUE(closed->is(ConnectionErrorDomain, static_cast<int>(row.expected)))
            << closed->domain << " " << closed->code;
        // The frame before the error still reaches the delegate, and nothing is made of the bytes
        // after it.
        EXPECT_EQ(delegate->waitForMessages(1).size(), 1u);
        EXPECT_TRUE(server->waitUntilClosedByClient());
        EXPECT_FALSE(connection->isConnected());
    }
}

TEST_F(ProtobufConnectionTest, CloseByThePeerIsReportedOnceAndOwnCloseNotAtAll) {
    open();
    server->close();
    ASSERT_TRUE(delegate->waitForClose());

    auto other = std::make_shared<testpeer::RecordingConnectionDelegate>();
    // open() hands the fixture's delegate to the connection, so it is swapped first; other then
    // records the second connection alone.
    delegate = other;
    open();
    connection->disconnect();
    EXPECT_TRUE(server->waitUntilClosedByClient());
    // Absence can only be watched for a limited time, here 100 ms after the peer has seen the
    // close.
    EXPECT_FALSE(other->waitForClose(100ms));
}

TEST_F(ProtobufConnectionTest, KeepAliveFramesCarryExactlyTheKeepAliveBytesOnSchedule) {
    const auto interval = 40ms;
    ProtobufConnectionSettings settings;
    settings.keepAliveInterval = interval;
    open(settings);

    // With an interval of 40 ms the third frame may come no earlier than 120 ms after connectedAt.
    // There is no upper bound, because a busy machine can delay a frame.
    for (int tick = 1; tick <= 3; ++tick) {
        auto frame = server->nextFrame();
        ASSERT_TRUE(frame) << "keep-alive " << tick;
        EXPECT_EQ(hex(frame->frame), "06 12 04 A2 D4 0E 00");
        // Never early: the k-th comes no sooner than k intervals after the connect.
        EXPECT_GE(frame->at - connectedAt, tick * interval);
    }
    connection->disconnect();
}

TEST_F(ProtobufConnectionTest, NoKeepAliveWithoutAnInterval) {
    // Zero and negative intervals both switch the keep-alive off.
    for (auto interval : {0ms, -1ms}) {
        ProtobufConnectionSettings settings;
        settings.keepAliveInterval = interval;
        open(settings);
        EXPECT_FALSE(server->nextFrame(150ms));
        connection->disconnect();
    }
}

TEST(ProtobufConnectionConnectTest, RefusedConnectEndsTheWaitAtOnce) {
    auto connection = ProtobufConnection::create();
    platform::Error error;
    const auto started = std::chrono::steady_clock::now();
    // The time-out is twice the 60 seconds allowed below, so a connect that sat out its time-out
    // would fail the check.
    connection->connectToEndPoint(KTIPEndPoint("127.0.0.1", testpeer::ScriptedPeer::closedPort()),
                                  120s, &error);
    // Well before the time-out: the refusal ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 60s);
    // A refusal is reported as NotConnected, apart from the TimedOut given when no answer comes.
    EXPECT_TRUE(error.is(ConnectionErrorDomain, static_cast<int>(ConnectionError::NotConnected)))
        << error.domain << " " << error.code;
    EXPECT_FALSE(connection->isConnected());
}

// A loopback listener whose accept queue is full and never served: the kernel
// drops further connection attempts, so a connect to it gets no answer at all.
class SilentListener {
  public:
    // Binds with port 0, so the kernel picks a free port, and then fills the accept queue with
    // connections of its own.
    SilentListener() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 0);
        // Reads the chosen port back into address, which the filler connects below also use as
        // their target.
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // With a backlog of 0 the queue holds very little, so four attempts fill it. The sockets
        // are non-blocking because an attempt that gets no answer would otherwise hang the
        // constructor.
        for (int index = 0; index < 4; ++index) {
            int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
            fillers_.push_back(filler);
        }
    }
    ~SilentListener() {
        for (int filler : fillers_) {
            ::close(filler);
        }
        ::close(listener_);
    }
    std::int32_t port() const { return port_; }

  private:
    int listener_ = -1;
    std::int32_t port_ = 0;
    // Held open for the life of the object and closed in the destructor.
    std::vector<int> fillers_;
};

TEST(ProtobufConnectionConnectTest, ConnectWithoutAnswerEndsAtTheTimeOut) {
    // Has to outlive the connect: once the listening socket is closed, the kernel would refuse the
    // attempt instead of ignoring it.
    SilentListener silent;
    auto connection = ProtobufConnection::create();
    platform::Error error;
    connection->connectToEndPoint(KTIPEndPoint("127.0.0.1", silent.port()), 300ms, &error);
    EXPECT_TRUE(error.is(ConnectionErrorDomain, static_cast<int>(ConnectionError::TimedOut)))
        << error.domain << " " << error.code << " " << error.description;
    EXPECT_FALSE(connection->isConnected());
}

TEST(ProtobufConnectionConnectTest, UnusableEndPointIsRefusedByTheConnector) {
    auto connection = ProtobufConnection::create();
    platform::Error error;
    connection->connectToEndPoint(KTIPEndPoint("", 10001), 1s, &error);
    // The domain is the connector's own, so its error reaches the caller without being turned into
    // a ConnectionError.
    EXPECT_EQ(error.domain, KTTCPConnectorErrorDomain);
}

}  // namespace
