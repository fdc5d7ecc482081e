/*
 * Serves fixed answers over TLS, with one thread accepting connections and one more thread for
 * each connection. A connection does the handshake, reads a full request, records it, looks up its
 * route, and then answers or stays silent until the end. One mutex guards the routes, the recorded
 * requests, the thread list and the stop flag. Waits on sockets are cut into 50 ms slices, so the
 * destructor can end the threads soon after it sets the flag.
 */
#include "tests/core/session/support/TestHttpsServer.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace ombrel::testing {

namespace {

using Clock = std::chrono::steady_clock;

// How long a connection may stay silent before the server gives up on it.
constexpr auto kPatience = std::chrono::seconds(5);

// "/a?b=1" gives "/a". Without a question mark, find returns npos and the whole target is kept.
std::string pathOf(const std::string& target) {
    return target.substr(0, target.find('?'));
}

std::size_t contentLength(const std::string& head) {
    std::string lower = head;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The leading line break ties the match to the start of a header line, so a longer name that
    // ends in content-length does not count. Lowering keeps the length, so the position also holds
    // in the original head.
    const std::size_t field = lower.find("\r\ncontent-length:");
    if (field == std::string::npos) {
        return 0;
    }
    return static_cast<std::size_t>(
        std::strtoull(head.c_str() + field + std::strlen("\r\ncontent-length:"), nullptr, 10));
}

}  // namespace

std::string TestHttpsServer::Received::target() const {
    // "GET /a?b=1 HTTP/1.1" gives "/a?b=1". A head without two spaces gives an empty target.
    const std::size_t start = head.find(' ');
    const std::size_t end = head.find(' ', start + 1);
    if (start == std::string::npos || end == std::string::npos) {
        return {};
    }
    return head.substr(start + 1, end - start - 1);
}

TestHttpsServer::TestHttpsServer(const TestCertificate& certificate)
    : context_(SSL_CTX_new(TLS_server_method()), &SSL_CTX_free) {
    // A client that refuses the certificate closes while the server writes.
    ::signal(SIGPIPE, SIG_IGN);
    // OpenSSL takes its own references to the certificate and key, so the caller's TestCertificate
    // may go away afterwards.
    if (!context_ || SSL_CTX_use_certificate(context_.get(), certificate.certificate.get()) != 1 ||
        SSL_CTX_use_PrivateKey(context_.get(), certificate.key.get()) != 1) {
        throw std::runtime_error("test TLS context");
    }
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks a free one and getsockname reads it back. Servers
    // running at the same time therefore do not collide.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("test HTTPS listener");
    }
    port_ = ntohs(address.sin_port);
    // Started last, because the thread uses the listener and the TLS context at once.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

// The order matters. The flag is set under the mutex so that a silent connection cannot miss the
// wake-up. The acceptor is joined first because it alone adds threads, so the list can then be
// walked without the lock. The listener closes once nobody polls it.
TestHttpsServer::~TestHttpsServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    acceptor_.join();
    for (auto& connection : connections_) {
        connection.join();
    }
    ::close(listener_);
}

void TestHttpsServer::setRoute(const std::string& path, Route route) {
    // serve copies the route it finds, so a replacement affects later requests and not one already
    // being answered.
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(route);
}

std::string TestHttpsServer::address(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> TestHttpsServer::requests() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> heads;
    for (const auto& request : requests_) {
        heads.push_back(request.head);
    }
    return heads;
}

std::vector<TestHttpsServer::Received> TestHttpsServer::received() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

int TestHttpsServer::requestCount(const std::string& path) const {
    std::lock_guard lock(mutex_);
    int count = 0;
    for (const auto& request : requests_) {
        count += pathOf(request.target()) == path ? 1 : 0;
    }
    return count;
}

// The patience starts afresh with each call, so a slow client that keeps sending is not cut off. A
// poll result above zero can also mean an error or a hang-up, which the next TLS call then
// reports.
bool TestHttpsServer::await(int socket, short events) const {
    const auto giveUp = Clock::now() + kPatience;
    while (Clock::now() < giveUp) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return false;
            }
        }
        pollfd waiting{socket, events, 0};
        if (::poll(&waiting, 1, 50) > 0) {
            return true;
        }
    }
    return false;
}

void TestHttpsServer::acceptLoop() {
    while (true) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
        }
        // The timeout lets the loop look at the stop flag again even when no client comes.
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0) {
            continue;
        }
        const int socket = ::accept(listener_, nullptr, nullptr);
        if (socket < 0) {
            continue;
        }
        std::lock_guard lock(mutex_);
        // Finished threads stay in the list until the destructor joins them.
        connections_.emplace_back([this, socket] { serve(socket); });
    }
}

void TestHttpsServer::serve(int socket) {
    ::fcntl(socket, F_SETFL, ::fcntl(socket, F_GETFL) | O_NONBLOCK);
    // Frees only the TLS state. SSL_set_fd does not hand over the socket, so each way out of serve
    // closes it itself.
    std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(context_.get()), &SSL_free);
    SSL_set_fd(ssl.get(), socket);
    // Runs one TLS step, waiting while it needs the network; false when it failed.
    auto step = [&](auto operation) {
        // The socket is non-blocking, so an operation that needs the network returns at once and
        // is repeated after await. Both directions are handled for each operation, since TLS may
        // have to write during a read or read during a write. Failure, lost patience and a stop
        // all give 0.
        while (true) {
            const int result = operation();
            if (result > 0) {
                return result;
            }
            const int error = SSL_get_error(ssl.get(), result);
            if (error == SSL_ERROR_WANT_READ && await(socket, POLLIN)) {
                continue;
            }
            if (error == SSL_ERROR_WANT_WRITE && await(socket, POLLOUT)) {
                continue;
            }
            return 0;
        }
    };
    if (step([&] { return SSL_accept(ssl.get()); }) == 0) {
        ::close(socket);  // the client refused the certificate, or never spoke
        return;
    }
    Received request;
    char buffer[4096];
    std::size_t headEnd = std::string::npos;
    // Reads until the blank line and then the announced body have arrived. With the blank line at
    // offset 60 and a Content-Length of 5, it goes on until 69 bytes are there.
    while ((headEnd = request.head.find("\r\n\r\n")) == std::string::npos ||
           request.head.size() < headEnd + 4 + contentLength(request.head)) {
        const int read =
            step([&] { return SSL_read(ssl.get(), buffer, static_cast<int>(sizeof buffer)); });
        // An incomplete request is dropped without being recorded, so a connection that sends
        // nothing does not show up in the counts.
        if (read <= 0) {
            ::close(socket);
            return;
        }
        request.head.append(buffer, static_cast<std::size_t>(read));
    }
    // The body is copied out first, because the resize below cuts it off the head.
    request.body = request.head.substr(headEnd + 4);
    request.head.resize(headEnd + 4);
    Route route;
    // A path without a route gets 404 and an empty body, where a default Route would answer 200.
    route.status = 404;
    {
        std::unique_lock lock(mutex_);
        auto found = routes_.find(pathOf(request.target()));
        if (found != routes_.end()) {
            route = found->second;
        }
        // Moved only after the lookup above has used its target, and recorded before the answer
        // goes out, so a client that has its reply finds its request already in the list.
        requests_.push_back(std::move(request));
        if (route.silent) {
            // The wait releases the mutex, so other connections carry on meanwhile. The condition
            // also covers a stop set before the wait began.
            stopped_.wait(lock, [this] { return stopping_; });
        }
    }
    if (!route.silent) {
        std::string response = "HTTP/1.1 " + std::to_string(route.status) +
                               " Test\r\nContent-Length: " + std::to_string(route.body.size()) +
                               "\r\nConnection: close\r\n";
        for (const auto& [name, value] : route.headers) {
            response += name + ": " + value + "\r\n";
        }
        response += "\r\n" + route.body;
        std::size_t sent = 0;
        while (sent < response.size()) {
            // sent changes only after a step succeeds, so a repeated write passes the same pointer
            // and length, as OpenSSL requires.
            const int written = step([&] {
                return SSL_write(ssl.get(), response.data() + sent,
                                 static_cast<int>(response.size() - sent));
            });
            if (written <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(written);
        }
        // Sends the closing notice without waiting for the client's, so a client can tell a
        // finished answer from a cut connection.
        SSL_shutdown(ssl.get());
    }
    ::close(socket);
}

}  // namespace ombrel::testing
