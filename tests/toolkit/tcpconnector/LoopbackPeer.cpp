/*
 * Provides real loopback sockets for the connector to talk to. LoopbackPeer listens from its
 * construction on, so a client can connect before accept() picks the connection up; sending,
 * receiving and closing then work on that one connection. SilentListener accepts nothing and fills
 * its own queue, so that later connects get no answer.
 */
#include "LoopbackPeer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Limits each single poll, not a whole receive.
constexpr int kGenerousMilliseconds = 10000;

// A negative backlog binds the port without listening. On failure the socket is closed before the
// throw, since nobody else holds it yet.
int listenOnLoopback(int backlog, int* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("socket failed");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back below; tests running
    // side by side need no fixed numbers.
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (backlog >= 0 && ::listen(fd, backlog) != 0)) {
        ::close(fd);
        throw std::runtime_error("bind or listen failed");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return fd;
}

// Starts a non-blocking connect to 127.0.0.1:port and tells whether it
// completed within `milliseconds`; the socket is returned either way.
bool connectWithin(int port, int milliseconds, int* socketOut) {
    // Non-blocking, so that poll and not connect decides how long to wait.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    *socketOut = fd;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        return true;
    }
    if (errno != EINPROGRESS) {
        return false;
    }
    // A pending connect makes the socket writable once it is established; running out of time
    // gives 0 and so false.
    pollfd waiting{fd, POLLOUT, 0};
    return ::poll(&waiting, 1, milliseconds) == 1;
}

}  // namespace

LoopbackPeer::LoopbackPeer() {
    listener_ = listenOnLoopback(1, &port_);
}

LoopbackPeer::~LoopbackPeer() {
    closeConnection();
    ::close(listener_);
}

bool LoopbackPeer::accept() {
    // Polling first makes a missing client fail the test where a bare accept would block forever.
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, kGenerousMilliseconds) != 1) {
        return false;
    }
    connection_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return connection_ >= 0;
}

// The kernel may take only part of the bytes, so the loop goes on from where it stopped.
// MSG_NOSIGNAL turns a broken connection into an error, and so an exception, where SIGPIPE would
// end the test process.
void LoopbackPeer::send(const Bytes& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(connection_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            throw std::runtime_error("send failed");
        }
        sent += static_cast<std::size_t>(n);
    }
}

LoopbackPeer::Bytes LoopbackPeer::receiveUntilEndOfStream() {
    Bytes received;
    std::uint8_t chunk[4096];
    for (;;) {
        pollfd waiting{connection_, POLLIN, 0};
        if (::poll(&waiting, 1, kGenerousMilliseconds) != 1) {
            return received;
        }
        const ssize_t n = ::recv(connection_, chunk, sizeof chunk, 0);
        // Zero is the end of the stream. An error, like a silent time-out above, also returns what
        // has arrived so far.
        if (n <= 0) {
            return received;
        }
        received.insert(received.end(), chunk, chunk + n);
    }
}

void LoopbackPeer::closeConnection() {
    if (connection_ >= 0) {
        ::close(connection_);
        // Makes a second call, such as the destructor's after a test has closed, do nothing.
        connection_ = -1;
    }
}

int LoopbackPeer::closedPort() {
    int port = 0;
    const int fd = listenOnLoopback(-1, &port);  // bound, never listening
    ::close(fd);
    return port;
}

SilentListener::SilentListener() {
    listener_ = listenOnLoopback(0, &port_);
    // Connect until one no longer completes: the accept queue is then full.
    for (int attempt = 0; attempt < 16 && !saturated_; ++attempt) {
        int fd = -1;
        // Connects that succeed return quickly, so normally only the last one uses its 200
        // milliseconds.
        const bool completed = connectWithin(port_, 200, &fd);
        // Kept whether completed or not; the sockets stay open until the destructor closes them.
        fillers_.push_back(fd);
        saturated_ = !completed;
    }
}

SilentListener::~SilentListener() {
    for (int fd : fillers_) {
        ::close(fd);
    }
    ::close(listener_);
}
