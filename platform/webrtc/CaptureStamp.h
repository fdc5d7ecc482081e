#pragma once

#include <cstdint>
#include <optional>

namespace platform::webrtc {

// The number of the captured 10 ms block that is on its way to the engine. The
// capture path sets it while it hands a block over; the engine's encoding happens
// later on another thread, and the task queues carry the number with the tasks that
// the hand-over posted, so that an encoder knows which block it has been given. That
// is what lets the streams of a conference, which all get the same blocks, share
// one encoding of each.
class CaptureStamp {
  public:
    // The block this thread is handing over, or the one the running task came from.
    static std::optional<std::uint64_t> current();

    // Sets the stamp of this thread for its lifetime.
    class Scope {
      public:
        explicit Scope(std::optional<std::uint64_t> block);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        std::optional<std::uint64_t> previous_;
    };
};

}  // namespace platform::webrtc
