#pragma once

#include "Media/sdp/SdpCandidate.h"
#include "Media/sdp/SdpDescription.h"
#include "toolkit/KTBlockingQueue.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// A rendezvous between a caller that waits for a peer's local description or end
// of ICE gathering and the library's thread that delivers it. A value delivered
// before the wait begins is kept and returned at once.
class PendingPeerOperation {
  public:
    enum Type : std::int32_t { kOffer = 0, kAnswer = 1, kGathering = 2 };

    // The description for an offer or answer, the candidates for gathering;
    // nothing (monostate) when the library reported that it failed.
    using Value = std::variant<std::monostate, SdpDescription, std::vector<SdpCandidate>>;

    PendingPeerOperation(std::int32_t type, std::string peerId);
    PendingPeerOperation(const PendingPeerOperation&) = delete;
    PendingPeerOperation& operator=(const PendingPeerOperation&) = delete;

    // The peer id immediately followed by the type in decimal: "a2".
    static std::string identifierForPeerId(const std::string& peerId, std::int32_t type);

    std::int32_t type() const { return type_; }
    const std::string& peerId() const { return peerId_; }
    const std::string& identifier() const { return identifier_; }

    // The delivered value, or nothing when the time-out passes first.
    std::optional<Value> waitUntilTimeout(std::chrono::duration<double> timeout);
    // Delivers when type and peer are this operation's; false, with no effect, otherwise.
    bool tryUnlockWithType(std::int32_t type, const std::string& peerId, Value value);

  private:
    const std::int32_t type_;
    const std::string peerId_;
    const std::string identifier_;
    // Serialises the kept value, the making of the queue and a delivery, so that a
    // value delivered at any moment is either kept or found in the queue.
    std::mutex mutex_;
    std::optional<Value> returnedValue_;
    std::shared_ptr<KTBlockingQueue<Value>> blockingQueue_;
};
