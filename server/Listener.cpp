/*
 * Opens a TCP acceptor on the first port of a range that works and keeps one accept under way on
 * it. Each finished accept hands its socket over and starts the next, while an error goes through
 * failed, which starts the next at once or after a delay. Handlers hold the listener weakly, and
 * close ends the cycle by closing the acceptor and cancelling the timer.
 */
#include "server/Listener.h"

#include "platform/log/Log.h"

#include <cerrno>

namespace ombrel::server {

namespace {

constexpr std::string_view kTag = "Server";

// Errors that go away only once descriptors or memory are released elsewhere.
bool isExhaustion(const asio::error_code& error) {
    // ENFILE, a full system-wide file table, has no asio name and is compared by its raw value;
    // no_descriptors covers the limit of the process.
    return error == asio::error::no_descriptors || error.value() == ENFILE ||
           error == asio::error::no_buffer_space || error == asio::error::no_memory;
}

}  // namespace

Listener::Listener(asio::io_context& context, std::string name,
                   std::chrono::milliseconds retryDelay)
    : context_(context),
      acceptor_(context),
      retry_(context),
      name_(std::move(name)),
      retryDelay_(retryDelay) {}

std::uint16_t Listener::listen(const std::string& host, std::uint16_t first, std::uint16_t last,
                               Accepted accepted, std::string* error) {
    asio::error_code code;
    auto address = asio::ip::make_address(host, code);
    // The counter is wider than a port, so a range ending at 65535 ends instead of wrapping to 0.
    // A bad address leaves code set and skips the loop.
    for (std::uint32_t port = first; !code && port <= last; ++port) {
        asio::ip::tcp::acceptor acceptor(context_);
        asio::ip::tcp::endpoint endpoint(address, static_cast<std::uint16_t>(port));
        acceptor.open(endpoint.protocol(), code);
        if (!code) {
            acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true), code);
            acceptor.bind(endpoint, code);
        }
        if (!code) {
            acceptor.listen(asio::socket_base::max_listen_connections, code);
        }
        if (!code) {
            acceptor_ = std::move(acceptor);
            accepted_ = std::move(accepted);
            accept();
            // Asked of the socket, because for port 0 the system picks the number.
            return acceptor_.local_endpoint().port();
        }
        // The error is cleared only while ports remain. For 7000 to 7002 a busy 7000 leads to
        // 7001, but a failure at 7002 is kept for the message.
        if (port < last) {
            code.clear();
        }
    }
    if (error) {
        *error = "cannot listen on " + host + ":" + std::to_string(first) +
                 (last > first ? "-" + std::to_string(last) : std::string()) + ": " +
                 (code ? code.message() : std::string("no port in the range"));
    }
    return 0;
}

void Listener::close() {
    asio::error_code ignored;
    acceptor_.close(ignored);
    retry_.cancel();
}

void Listener::accept() {
    acceptor_.async_accept(
        [weak = weak_from_this()](asio::error_code error, asio::ip::tcp::socket socket) {
            auto self = weak.lock();
            // An accept may have completed before close ran and then carries no abort error, hence
            // the test for an open acceptor.
            if (!self || !self->acceptor_.is_open() || error == asio::error::operation_aborted) {
                return;
            }
            if (error) {
                self->failed(error);
                return;
            }
            if (self->failures_ > 0) {
                platform::log::info(kTag, self->name_ + " accepts again after " +
                                              std::to_string(self->failures_) + " failed accepts");
                self->failures_ = 0;
            }
            self->accepted_(std::move(socket));
            self->accept();
        });
}

void Listener::failed(const asio::error_code& error) {
    if (failures_++ == 0) {
        platform::log::warning(
            kTag, name_ + " cannot accept (" + error.message() + "); it goes on accepting");
    }
    if (!isExhaustion(error)) {
        accept();
        return;
    }
    // Retrying at once would fail again and spin while descriptors are short.
    retry_.expires_after(retryDelay_);
    retry_.async_wait([weak = weak_from_this()](asio::error_code error) {
        auto self = weak.lock();
        if (self && !error && self->acceptor_.is_open()) {
            self->accept();
        }
    });
}

}  // namespace ombrel::server
