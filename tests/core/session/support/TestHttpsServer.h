#pragma once

#include "tests/core/session/support/TestCertificateAuthority.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

namespace ombrel::testing {

// An HTTPS server on loopback for the client's URL loading and the embedded web
// pages: each path (its query aside) answers a fixed status, headers and body, or
// stays silent until the server stops. It records every request it read, so tests see
// what was asked and how often. A connection that sends nothing (a browser's
// preconnection) never holds up the server's end.
class TestHttpsServer {
  public:
    struct Route {
        int status = 200;
        std::string body;
        bool silent = false;  // accepts, reads, never answers
        // Besides Content-Length and Connection, such as a redirect's Location.
        std::vector<std::pair<std::string, std::string>> headers = {};
    };
    // A request as it came: its head (request line and header lines) and its body.
    struct Received {
        std::string head;
        std::string body;
        // The request line's target: path and query.
        std::string target() const;
    };

    explicit TestHttpsServer(const TestCertificate& certificate);
    ~TestHttpsServer();
    TestHttpsServer(const TestHttpsServer&) = delete;
    TestHttpsServer& operator=(const TestHttpsServer&) = delete;

    void setRoute(const std::string& path, Route route);
    // "https://127.0.0.1:<port>" followed by `path`.
    std::string address(const std::string& path) const;

    // The request heads read so far, in order.
    std::vector<std::string> requests() const;
    // The requests read so far, bodies included, in order.
    std::vector<Received> received() const;
    // How many requests asked for `path`, whatever their query.
    int requestCount(const std::string& path) const;

  private:
    void acceptLoop();
    void serve(int socket);
    // Waits until `socket` is ready for `events`; false once the server stops or
    // after the connection's patience.
    bool await(int socket, short events) const;

    std::shared_ptr<SSL_CTX> context_;
    int listener_ = -1;
    std::uint16_t port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::map<std::string, Route> routes_;
    std::vector<Received> requests_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

}  // namespace ombrel::testing
