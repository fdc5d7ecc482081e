#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::reachability {

// One address of one network interface, as the system lists them.
struct InterfaceAddress {
    std::string name;  // "eth0", "wlp2s0", "lo"
    bool isIPv4 = false;
    std::string address;  // numeric text, empty for an entry without an address
};

// The system's list of interface addresses. The shell checks through it whether
// the interface of the session connection still holds its IPv4 address; tests give
// a list of their own.
class NetworkInterfaces {
  public:
    virtual ~NetworkInterfaces() = default;
    // None when the list cannot be read.
    virtual std::optional<std::vector<InterfaceAddress>> addresses() const = 0;
};

// The list of getifaddrs(3).
class SystemNetworkInterfaces final : public NetworkInterfaces {
  public:
    std::optional<std::vector<InterfaceAddress>> addresses() const override;
};

// Whether an IPv4 entry of the list has exactly `name`; NO when the list cannot be read.
bool hasIPv4Address(const NetworkInterfaces& interfaces, std::string_view name);

}  // namespace platform::reachability
