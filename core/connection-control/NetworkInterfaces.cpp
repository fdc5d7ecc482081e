/*
 * Walks the linked list that getifaddrs allocates and copies the name and dotted address of its
 * IPv4 entries into strings, so the result outlives the list.
 */
#include "core/connection-control/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <memory>
#include <netinet/in.h>

namespace NetworkInterfaces {

std::vector<std::pair<std::string, std::string>> ipv4Interfaces() {
    std::vector<std::pair<std::string, std::string>> found;
    ifaddrs* list = nullptr;
    // A failed call gives the same empty answer as a host without IPv4 addresses.
    if (getifaddrs(&list) != 0) {
        return found;
    }
    // Frees the list on every way out, also when emplace_back throws.
    std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owned(list, &freeifaddrs);
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An entry may carry no address, so the pointer is tested before its family is read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr) {
            found.emplace_back(entry->ifa_name, text);
        }
    }
    return found;
}

}  // namespace NetworkInterfaces
