#pragma once

#include <asio.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ombrel::server {

// A listening socket that keeps accepting whatever goes wrong with one accept: an
// error is logged once per burst, and when the process is out of descriptors the
// next accept waits a little, so that the closes of other connections can free some.
// The session server and each conference listen through one. Lives on the server's
// io thread; made shared, so that the accepts still under way outlive nothing.
class Listener : public std::enable_shared_from_this<Listener> {
  public:
    using Accepted = std::function<void(asio::ip::tcp::socket socket)>;

    Listener(asio::io_context& context, std::string name, std::chrono::milliseconds retryDelay);

    // Binds the first free port of `first`..`last` on `host` (0: any) and starts
    // accepting, handing each socket to `accepted`. The port, or 0 with `error` set.
    std::uint16_t listen(const std::string& host, std::uint16_t first, std::uint16_t last,
                         Accepted accepted, std::string* error);
    void close();
    bool isListening() const { return acceptor_.is_open(); }

  private:
    void accept();
    void failed(const asio::error_code& error);

    asio::io_context& context_;
    asio::ip::tcp::acceptor acceptor_;
    asio::steady_timer retry_;
    std::string name_;
    std::chrono::milliseconds retryDelay_;
    Accepted accepted_;
    std::size_t failures_ = 0;  // in the current burst
};

}  // namespace ombrel::server
