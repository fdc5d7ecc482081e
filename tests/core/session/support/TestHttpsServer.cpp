#include "tests/core/session/support/TestHttpsServer.h"

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace ombrel::testing {

namespace {

std::string pathOf(const std::string& head) {
    const std::size_t start = head.find(' ');
    const std::size_t end = head.find(' ', start + 1);
    if (start == std::string::npos || end == std::string::npos) {
        return {};
    }
    return head.substr(start + 1, end - start - 1);
}

}  // namespace

TestHttpsServer::TestHttpsServer(const TestCertificate& certificate)
    : context_(SSL_CTX_new(TLS_server_method()), &SSL_CTX_free) {
    // A client that refuses the certificate closes while the server writes.
    ::signal(SIGPIPE, SIG_IGN);
    if (!context_ || SSL_CTX_use_certificate(context_.get(), certificate.certificate.get()) != 1 ||
        SSL_CTX_use_PrivateKey(context_.get(), certificate.key.get()) != 1) {
        throw std::runtime_error("test TLS context");
    }
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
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
    acceptor_ = std::thread([this] { acceptLoop(); });
}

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
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(route);
}

std::string TestHttpsServer::address(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> TestHttpsServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

int TestHttpsServer::requestCount(const std::string& path) const {
    std::lock_guard lock(mutex_);
    int count = 0;
    for (const auto& head : requests_) {
        count += pathOf(head) == path ? 1 : 0;
    }
    return count;
}

void TestHttpsServer::acceptLoop() {
    while (true) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
        }
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0) {
            continue;
        }
        const int socket = ::accept(listener_, nullptr, nullptr);
        if (socket < 0) {
            continue;
        }
        std::lock_guard lock(mutex_);
        connections_.emplace_back([this, socket] { serve(socket); });
    }
}

void TestHttpsServer::serve(int socket) {
    timeval timeout{5, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(context_.get()), &SSL_free);
    SSL_set_fd(ssl.get(), socket);
    if (SSL_accept(ssl.get()) != 1) {
        ::close(socket);  // the client refused the certificate
        return;
    }
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        const int read = SSL_read(ssl.get(), buffer, sizeof buffer);
        if (read <= 0) {
            ::close(socket);
            return;
        }
        head.append(buffer, static_cast<std::size_t>(read));
    }
    Route route;
    route.status = 404;
    {
        std::unique_lock lock(mutex_);
        requests_.push_back(head);
        auto found = routes_.find(pathOf(head));
        if (found != routes_.end()) {
            route = found->second;
        }
        if (route.silent) {
            stopped_.wait(lock, [this] { return stopping_; });
        }
    }
    if (!route.silent) {
        const std::string response =
            "HTTP/1.1 " + std::to_string(route.status) +
            " Test\r\nContent-Length: " + std::to_string(route.body.size()) +
            "\r\nConnection: close\r\n\r\n" + route.body;
        SSL_write(ssl.get(), response.data(), static_cast<int>(response.size()));
        SSL_shutdown(ssl.get());
    }
    ::close(socket);
}

}  // namespace ombrel::testing
