/*
 * Copies the system's interface addresses into plain values and answers from them whether a named
 * interface has an IPv4 address. Each call of addresses() asks the system again, and its result
 * stays valid after the system's list is freed.
 */
#include "platform/reachability/NetworkInterfaces.h"

#include <algorithm>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <memory>
#include <netinet/in.h>

namespace platform::reachability {

namespace {

struct IfaddrsDeleter {
    void operator()(ifaddrs* list) const { ::freeifaddrs(list); }
};

std::string numericAddress(const sockaddr* address) {
    // Sized for the longer IPv6 form, so both families fit. Zeroed, so an address of another
    // family comes out as an empty string.
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET) {
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text,
                    sizeof text);
    } else if (address->sa_family == AF_INET6) {
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
                    sizeof text);
    }
    return text;
}

}  // namespace

std::optional<std::vector<InterfaceAddress>> SystemNetworkInterfaces::addresses() const {
    ifaddrs* raw = nullptr;
    if (::getifaddrs(&raw) != 0) {
        return std::nullopt;
    }
    // Freed on every path, the early ones included.
    const std::unique_ptr<ifaddrs, IfaddrsDeleter> list(raw);
    std::vector<InterfaceAddress> result;
    // An interface appears once per address: "eth0" with one IPv4 and one IPv6 address gives at
    // least two entries. An entry without an address is kept, with isIPv4 false.
    for (const ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
        InterfaceAddress address;
        address.name = entry->ifa_name != nullptr ? entry->ifa_name : "";
        if (entry->ifa_addr != nullptr) {
            address.isIPv4 = entry->ifa_addr->sa_family == AF_INET;
            address.address = numericAddress(entry->ifa_addr);
        }
        result.push_back(std::move(address));
    }
    return result;
}

bool hasIPv4Address(const NetworkInterfaces& interfaces, std::string_view name) {
    const auto list = interfaces.addresses();
    if (!list) {
        return false;
    }
    // One entry has to meet both conditions: "eth0" with only an IPv6 address gives false, and
    // "eth" does not match "eth0".
    return std::any_of(list->begin(), list->end(), [&](const InterfaceAddress& entry) {
        return entry.isIPv4 && entry.name == name;
    });
}

}  // namespace platform::reachability
