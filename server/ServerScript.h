#pragma once

#include "responses/Response.pb.h"
#include "server/ConferenceScript.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>

namespace ombrel::server {

// How the server answers one kind of request instead of its normal answer; set by
// tests from any thread, read on the server's thread.
struct RequestAction {
    enum class Kind {
        Delay,         // the normal answer, `delay` later
        Error,         // `error` as the error response
        WrongPayload,  // a response of another kind than the one expected
        Silence,       // no answer at all
        Close,         // the connection is closed instead of answering
        Bare,          // the normal answer's payload with none of its fields set
    };
    Kind kind = Kind::Silence;
    std::chrono::milliseconds delay{0};
    OMErrorResponse error;
    // How many requests of the kind it applies to; then the normal answer returns.
    // Absent: every one.
    std::optional<int> times;
};

class ServerScript {
  public:
    void set(int requestKind, RequestAction action);
    void clear();
    // The action for the next request of `requestKind`, counting it.
    std::optional<RequestAction> take(int requestKind);
    // Whether the next request of `requestKind` is to be answered with an error,
    // without counting it.
    bool failsWithError(int requestKind) const;

    void setWriteChunk(std::size_t chunk);
    std::size_t writeChunk() const;
    void setRefuseConnections(bool refuse);
    bool refusesConnections() const;

    // What the conference managers answer in their own way.
    ConferenceScript& conferences() { return conferences_; }

  private:
    mutable std::mutex mutex_;
    std::map<int, RequestAction> actions_;
    std::size_t writeChunk_ = 0;
    bool refuseConnections_ = false;
    ConferenceScript conferences_;
};

}  // namespace ombrel::server
