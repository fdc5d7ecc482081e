#pragma once

#include <string>
#include <utility>
#include <vector>

// The IPv4 interfaces of the host, as getifaddrs lists them: name and address text.
namespace NetworkInterfaces {

std::vector<std::pair<std::string, std::string>> ipv4Interfaces();

}  // namespace NetworkInterfaces
