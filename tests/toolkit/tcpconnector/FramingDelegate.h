#pragma once

#include "toolkit/KTTCPConnector.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The connector's delegate as the framed connection uses it: each delivery
// reads one frame, a varint32 length (completed one byte at a time with
// getFirstBytesOfLength) and that many bytes, taken together with one
// readMessageOfSize. It writes down what happened, as text, in order:
//   "connected", "frame:<payload>", "read-ended" (a framed read returned no
//   bytes), "disconnected", "error:<domain>/<code>".
class FramingDelegate : public KTTCPConnectorDelegate {
  public:
    static constexpr std::string_view kErrorDomain = "FramingErrorDomain";
    static constexpr int kMalformedLength = 1;

    void tcpConnectorDidConnect(KTTCPConnector& connector) override;
    void tcpConnectorDidReadData(KTTCPConnector& connector,
                                 std::span<const std::uint8_t> data) override;
    void tcpConnectorDidDisconnectWithError(KTTCPConnector& connector,
                                            const platform::Error& error) override;
    void tcpConnectorDidDisconnect(KTTCPConnector& connector) override;

    // Waits (generously) until `count` events are written down; the events so far.
    std::vector<std::string> waitForEvents(std::size_t count);
    // Waits until the connection has ended; every event.
    std::vector<std::string> waitForEnd();
    std::vector<std::string> events() const;
    // Waits until `count` deliveries have begun.
    void waitForDeliveries(std::size_t count);

    // Names of the threads that made each event, in the same order.
    std::vector<std::string> threadNames() const;
    // The connector's buffer length right after each consuming read.
    std::vector<std::size_t> bufferLengthsAfterFrames() const;

    // Called at the end of each callback, on the connector's thread.
    std::function<void(const std::string& event)> afterEvent;

  private:
    // `ends`: the event is the end of the connection.
    void record(std::string event, bool ends = false);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
    std::vector<std::string> threadNames_;
    std::vector<std::size_t> bufferLengths_;
    std::size_t deliveries_ = 0;
    bool ended_ = false;
};

// The frame of `payload`: its varint32 length, then the payload.
KTTCPConnector::Bytes frameOf(const std::string& payload);
// Only the varint32 prefix of a payload of `length` bytes.
KTTCPConnector::Bytes prefixOf(std::uint64_t length);
