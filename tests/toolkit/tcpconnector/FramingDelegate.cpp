/*
 * Turns the connector's callbacks into a text log that a test thread can wait on. The data
 * callback completes and decodes a length prefix, reads that one frame and records the outcome.
 * One mutex guards the log, the counters and the end flag, and each change wakes the waiting
 * threads. The waits also return when their time is up, so callers have to compare what they get.
 */
#include "FramingDelegate.h"

#include "platform/runloop/ThreadName.h"
#include "protocol/runtime/FramePrefix.h"

namespace {

using ombrel::protocol::FramePrefix;

// An upper limit only: a wait returns as soon as its condition holds.
constexpr auto kEventWait = std::chrono::seconds(10);

}  // namespace

void FramingDelegate::tcpConnectorDidConnect(KTTCPConnector&) {
    record("connected");
}

void FramingDelegate::tcpConnectorDidReadData(KTTCPConnector& connector,
                                              std::span<const std::uint8_t> data) {
    {
        std::lock_guard lock(mutex_);
        // Counted before any read, so waitForDeliveries can return while this callback is still
        // blocked waiting for the rest of a frame.
        ++deliveries_;
    }
    changed_.notify_all();
    // The varint32 alone: the connector's own limits are what these tests look at.
    KTTCPConnector::Bytes peeked;
    std::span<const std::uint8_t> head = data;
    // The peek leaves the bytes in the connector's buffer, which is why the read below asks for
    // the prefix again together with the payload.
    if (!FramePrefix::complete(head, peeked, [&](std::size_t count) {
            return connector.getFirstBytesOfLength(count);
        })) {
        record("read-ended");
        return;
    }
    const FramePrefix prefix = FramePrefix::decode(head);
    if (prefix.status != FramePrefix::Status::Complete) {
        connector.closeConnectionWithError(
            platform::Error(std::string(kErrorDomain), kMalformedLength, "Over-long length"));
        record("malformed");
        return;
    }
    const std::size_t prefixLength = prefix.size;
    const std::size_t length = prefix.length;
    // A payload of 300 bytes has a two-byte prefix, so 302 bytes are read. The prefix makes every
    // request at least one byte long, so an empty result means the read ended and not that the
    // frame was empty.
    const KTTCPConnector::Bytes frame = connector.readMessageOfSize(prefixLength + length);
    if (frame.empty()) {
        record("read-ended");
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Stored before the event is recorded, so a test woken by the event finds the length.
        bufferLengths_.push_back(connector.readBufferLength());
    }
    record("frame:" +
           std::string(frame.begin() + static_cast<std::ptrdiff_t>(prefixLength), frame.end()));
}

void FramingDelegate::tcpConnectorDidDisconnectWithError(KTTCPConnector&,
                                                         const platform::Error& error) {
    record("error:" + error.domain + "/" + std::to_string(error.code), true);
}

void FramingDelegate::tcpConnectorDidDisconnect(KTTCPConnector&) {
    record("disconnected", true);
}

// The lock is released before afterEvent runs, so the hook may call events() and the like. The
// hook may also destroy the connector, so a callback must not touch the connector after calling
// this.
void FramingDelegate::record(std::string event, bool ends) {
    {
        std::lock_guard lock(mutex_);
        ended_ = ended_ || ends;
        // Both lists grow under the same lock, which keeps their indexes matched.
        events_.push_back(event);
        threadNames_.push_back(platform::currentThreadName());
    }
    changed_.notify_all();
    if (afterEvent) {
        afterEvent(event);
    }
}

std::vector<std::string> FramingDelegate::waitForEvents(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kEventWait, [&] { return events_.size() >= count; });
    return events_;
}

std::vector<std::string> FramingDelegate::waitForEnd() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kEventWait, [&] { return ended_; });
    return events_;
}

void FramingDelegate::waitForDeliveries(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kEventWait, [&] { return deliveries_ >= count; });
}

std::vector<std::string> FramingDelegate::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<std::string> FramingDelegate::threadNames() const {
    std::lock_guard lock(mutex_);
    return threadNames_;
}

std::vector<std::size_t> FramingDelegate::bufferLengthsAfterFrames() const {
    std::lock_guard lock(mutex_);
    return bufferLengths_;
}

// A length of 300 gives the two bytes 0xAC 0x02.
KTTCPConnector::Bytes prefixOf(std::uint64_t length) {
    const std::string prefix = FramePrefix::write(static_cast<std::uint32_t>(length));
    return KTTCPConnector::Bytes(prefix.begin(), prefix.end());
}

KTTCPConnector::Bytes frameOf(const std::string& payload) {
    KTTCPConnector::Bytes frame = prefixOf(payload.size());
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}
