#include "platform/reachability/HostReachability.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::reachability {

namespace {

struct AddrinfoDeleter {
    void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};

bool isLoopbackName(std::string host) {
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (host == "localhost" || host == "localhost." || host == "::1") {
        return true;
    }
    in_addr address{};
    return ::inet_pton(AF_INET, host.c_str(), &address) == 1 &&
           (ntohl(address.s_addr) >> 24) == 127;
}

// A connect() of a datagram socket sends nothing; it only asks the kernel for a
// route, and fails (ENETUNREACH) when there is none.
bool hasRoute(const addrinfo& entry) {
    const int fd = ::socket(entry.ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool routed = ::connect(fd, entry.ai_addr, entry.ai_addrlen) == 0;
    ::close(fd);
    return routed;
}

}  // namespace

bool isHostReachable(const std::string& host) {
    if (host.empty()) {
        return false;
    }
    if (isLoopbackName(host)) {
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* raw = nullptr;
    // Any port serves: the route check sends nothing.
    if (::getaddrinfo(host.c_str(), "9", &hints, &raw) != 0) {
        return false;
    }
    const std::unique_ptr<addrinfo, AddrinfoDeleter> list(raw);
    for (const addrinfo* entry = list.get(); entry != nullptr; entry = entry->ai_next) {
        if (hasRoute(*entry)) {
            return true;
        }
    }
    return false;
}

}  // namespace platform::reachability
