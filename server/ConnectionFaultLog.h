#pragma once

#include <asio.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace ombrel::server {

// The warnings of connections closed for what their peers sent (malformed or oversize
// frames, undecodable messages, slow readers). A hostile peer can cause thousands a
// second, so the first of a burst is logged at once and the rest are counted and
// summed up at most once a second. Lives on the server's io thread.
class ConnectionFaultLog {
  public:
    explicit ConnectionFaultLog(asio::io_context& context,
                                std::chrono::milliseconds period = std::chrono::seconds(1))
        : timer_(context), period_(period) {}

    void note(std::string_view reason);
    // Faults noted since the start, logged or summed up.
    std::size_t total() const { return total_; }

  private:
    void arm();
    void summarise();

    asio::steady_timer timer_;
    std::chrono::milliseconds period_;
    bool armed_ = false;
    std::size_t pending_ = 0;
    std::size_t total_ = 0;
    std::string latest_;
};

}  // namespace ombrel::server
