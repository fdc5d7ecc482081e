/*
 * Checks how bytes on the stream become delegate events. A table of cases drives one parameterized
 * test, which sends the writes, closes the peer if asked and compares the whole event log. Further
 * tests look at the threads the callbacks run on and at the length of the read buffer.
 * FramingDelegate takes one frame per delivery, so several frames in one write arrive only if the
 * connector delivers again while bytes are left.
 */
#include "ConnectorTestSupport.h"

#include <string>
#include <vector>

namespace {

using Bytes = KTTCPConnector::Bytes;

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// The name also becomes the test's name, and `expected` leaves out the leading "connected", which
// the test adds.
struct StreamCase {
    const char* name;
    std::vector<Bytes> writes;  // each sent on its own, once the last was read
    bool peerCloses;
    std::vector<std::string> expected;
    KTTCPConnectorSettings settings = {};
};

const std::string kLong(300, 'L');  // its length takes two prefix bytes

// The declared 5000 bytes exceed this limit, while the frame "fine" before them fits.
KTTCPConnectorSettings smallFrames() {
    KTTCPConnectorSettings settings;
    settings.maximumFrameSize = 1024;
    return settings;
}

// With one byte per delivery, the two-byte prefix of kLong is never complete in the data handed
// over, so the delegate has to peek for the second byte.
KTTCPConnectorSettings oneByteDeliveries() {
    KTTCPConnectorSettings settings;
    settings.deliveredBytesLimit = 1;
    return settings;
}

std::vector<StreamCase> streamCases() {
    // 302 bytes: two of prefix and 300 of payload. The split case sends them as 1, 99 and 202
    // bytes.
    const Bytes longFrame = frameOf(kLong);
    // The over-long prefix has six bytes where a varint32 takes at most five. Too large a declared
    // length must fail on the declaration alone, as the payload never arrives in full. The single
    // byte 0xAC announces a further prefix byte, so closing after it ends the stream inside the
    // prefix. Where a read is cut short, "read-ended" comes before the error.
    return {
        {"frame split over three writes",
         {Bytes(longFrame.begin(), longFrame.begin() + 1),  // inside the prefix
          Bytes(longFrame.begin() + 1, longFrame.begin() + 100),
          Bytes(longFrame.begin() + 100, longFrame.end())},
         false,
         {"frame:" + kLong}},
        {"two frames in one write",
         {join({frameOf("first"), frameOf("second")})},
         false,
         {"frame:first", "frame:second"}},
        {"deliveries of one byte make the delegate complete the prefix",
         {join({frameOf(kLong), frameOf("short")})},
         false,
         {"frame:" + kLong, "frame:short"},
         oneByteDeliveries()},
        {"zero-length frame between two others",
         {join({frameOf("before"), frameOf(""), frameOf("after")})},
         false,
         {"frame:before", "frame:", "frame:after"}},
        {"over-long length prefix",
         {join({frameOf("fine"), Bytes{0x80, 0x80, 0x80, 0x80, 0x80, 0x01}})},
         false,
         {"frame:fine", "malformed", "error:FramingErrorDomain/1"}},
        {"declared length above the configured maximum",
         {join({frameOf("fine"), prefixOf(5000), text("only a little")})},
         false,
         {"frame:fine", "read-ended", errorEvent(KTTCPConnectorError::FrameTooLarge)},
         smallFrames()},
        {"declared length of four gigabytes under the default maximum",
         {prefixOf(0xFFFFFFFFu)},
         false,
         {"read-ended", errorEvent(KTTCPConnectorError::FrameTooLarge)}},
        {"peer closes in mid-frame",
         {join({frameOf("whole"), prefixOf(10), text("abc")})},
         true,
         {"frame:whole", "read-ended", errorEvent(KTTCPConnectorError::ClosedByPeer)}},
        {"peer closes in mid-prefix",
         {Bytes{0xAC}},
         true,
         {"read-ended", errorEvent(KTTCPConnectorError::ClosedByPeer)}},
        {"frames sent just before the peer closes arrive before the end",
         {join({frameOf("one"), frameOf("two")})},
         true,
         {"frame:one", "frame:two", errorEvent(KTTCPConnectorError::ClosedByPeer)}},
    };
}

class TCPConnectorStream : public QuietLog, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(TCPConnectorStream, DeliversFramesInOrderOrEndsWithTheRightError) {
    const StreamCase& c = GetParam();
    ConnectedPair pair(c.settings);
    std::size_t sent = 0;
    for (const Bytes& write : c.writes) {
        // `sent` is the total of the earlier writes. It can be compared with the buffer length
        // because the one case with several writes completes its frame only with the last of them.
        pair.letConnectorRead(sent);
        pair.peer.send(write);
        sent += write.size();
    }
    if (c.peerCloses) {
        pair.peer.closeConnection();
    }

    std::vector<std::string> expected = c.expected;
    expected.insert(expected.begin(), "connected");
    // A case that ends in an error waits for the end, so surplus events before it are seen. The
    // others leave the connection open, and waiting for an end would use up the whole time-out.
    const bool ends = expected.back().starts_with("error:");
    const std::vector<std::string> events =
        ends ? pair.delegate->waitForEnd() : pair.delegate->waitForEvents(expected.size());
    EXPECT_EQ(events, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TCPConnectorStream, ::testing::ValuesIn(streamCases()),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores:
                             // "zero-length frame" becomes "zero_length_frame". Case names must
                             // still differ after this replacement.
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

class TCPConnectorDelivery : public QuietLog {};

TEST_F(TCPConnectorDelivery, CallbacksRunOnTheNamedThreadsAndFramesOnOneReader) {
    ConnectedPair pair;
    // Two frames in one write and a third later cover both a reader that goes straight on and one
    // that had to wait for data.
    pair.peer.send(join({frameOf("a"), frameOf("b")}));
    pair.delegate->waitForEvents(3);
    pair.peer.send(frameOf("c"));
    // The last frame has to be in before the close, which could otherwise overtake it.
    pair.delegate->waitForEvents(4);
    pair.connector->closeConnection();
    const std::vector<std::string> events = pair.delegate->waitForEnd();

    EXPECT_EQ(events, (std::vector<std::string>{"connected", "frame:a", "frame:b", "frame:c",
                                                "disconnected"}));
    // Linux keeps 15 characters of a thread name, hence the cut "delegateDispatc". The
    // connection's start and end come from that thread, the frames from the delivery thread.
    EXPECT_EQ(pair.delegate->threadNames(),
              (std::vector<std::string>{"delegateDispatc", "KTTCPDelivery", "KTTCPDelivery",
                                        "KTTCPDelivery", "delegateDispatc"}));
}

TEST_F(TCPConnectorDelivery, FullyConsumedBufferIsEmptiedFromTheThresholdOn) {
    // After a frame of 1023 bytes the consumed bytes still count in the buffer length; from 1024
    // on the buffer is emptied.
    const struct {
        std::size_t frameBytes;
        std::size_t bufferAfter;
    } cases[] = {{1023, 1023}, {1024, 0}, {3000, 0}};
    for (const auto& c : cases) {
        ConnectedPair pair;
        // Takes the prefix off the wanted total: 1023 bytes leave 1021 of payload. The prefix has
        // two bytes for either number, which the assertion below confirms for each case.
        const std::size_t payload = c.frameBytes - prefixOf(c.frameBytes).size();
        ASSERT_EQ(frameOf(std::string(payload, 'x')).size(), c.frameBytes);
        pair.peer.send(frameOf(std::string(payload, 'x')));
        pair.delegate->waitForEvents(2);
        EXPECT_EQ(pair.delegate->bufferLengthsAfterFrames(),
                  std::vector<std::size_t>{c.bufferAfter})
            << c.frameBytes << "-byte frame";
    }
}

TEST_F(TCPConnectorDelivery, BufferStaysBoundedWhenEveryReadEndsInsideAFrame) {
    KTTCPConnectorSettings settings;
    // Equal to the size of the writes below, while a frame has 703 to 705 bytes, so frame ends and
    // read ends rarely meet.
    settings.readChunkSize = 1000;
    ConnectedPair pair(settings);
    constexpr int kFrames = 200;
    Bytes stream;
    for (int i = 0; i < kFrames; ++i) {
        // The 200 frames add up to 140890 bytes, which the buffer would reach if consumed bytes
        // were never dropped.
        stream = join({stream, frameOf(std::to_string(i) + std::string(700, '.'))});
    }
    for (std::size_t at = 0; at < stream.size(); at += 1000) {
        // The last piece is shorter, 890 bytes, so its end is limited to the stream's.
        pair.peer.send(Bytes(
            stream.begin() + static_cast<std::ptrdiff_t>(at),
            stream.begin() + static_cast<std::ptrdiff_t>(std::min(at + 1000, stream.size()))));
    }
    const std::vector<std::string> events = pair.delegate->waitForEvents(kFrames + 1);
    // Stops here after a time-out, before back() is compared with a frame that has not come.
    ASSERT_EQ(events.size(), static_cast<std::size_t>(kFrames + 1));
    EXPECT_EQ(events.back(), "frame:" + std::to_string(kFrames - 1) + std::string(700, '.'));

    // Unread rest, at most one read's worth and one frame past the threshold.
    const std::size_t bound = settings.readBufferSize + settings.readChunkSize + 710;
    for (std::size_t length : pair.delegate->bufferLengthsAfterFrames()) {
        EXPECT_LE(length, bound);
    }
}

}  // namespace
