/*
 * Listens to the kernel's link, address and route groups on a netlink socket and calls `changed`
 * from its own thread. start() binds the socket and creates the eventfd before it launches the
 * thread, which polls both. The messages are not parsed, so the receiver learns only that
 * something changed.
 */
#include "platform/reachability/NetlinkChangeSource.h"

#include "platform/runloop/ThreadName.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::reachability {

NetlinkChangeSource::~NetlinkChangeSource() {
    if (thread_.joinable()) {
        // An eventfd takes an eight-byte value, and a nonzero one makes it readable, which ends a
        // poll that has no timeout. The join comes before the closes because the thread uses both
        // descriptors until it returns.
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
        thread_.join();
    }
    if (socket_ >= 0) {
        ::close(socket_);
    }
    if (wake_ >= 0) {
        ::close(wake_);
    }
}

bool NetlinkChangeSource::start(Changed changed) {
    if (thread_.joinable() || !changed) {
        return false;
    }
    // Non-blocking, so that the reading loop ends when the queue is empty; a blocking recv would
    // wait there and not notice wake_.
    socket_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (socket_ < 0) {
        return false;
    }
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE |
                        RTMGRP_IPV6_ROUTE;
    if (::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return false;
    }
    wake_ = ::eventfd(0, EFD_CLOEXEC);
    if (wake_ < 0) {
        return false;
    }
    thread_ = std::thread([this, changed = std::move(changed)] { read(changed); });
    return true;
}

void NetlinkChangeSource::read(Changed changed) {
    platform::setCurrentThreadName("netlink");
    std::array<char, 8192> buffer{};
    for (;;) {
        std::array<pollfd, 2> fds{pollfd{socket_, POLLIN, 0}, pollfd{wake_, POLLIN, 0}};
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Looked at before the socket, so news still queued when the destructor signals is left
        // unreported.
        if (fds[1].revents != 0) {
            return;
        }
        // One report per burst: read everything that is queued, then tell once.
        bool any = false;
        while (::recv(socket_, buffer.data(), buffer.size(), 0) > 0) {
            any = true;
        }
        if (any) {
            changed();
        }
    }
}

}  // namespace platform::reachability
