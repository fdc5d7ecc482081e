/*
 * Decides whether a text is a bare host name or an IP address literal. Empty text and bytes
 * outside visible ASCII are refused first; the rest must parse with inet_pton or pass the label
 * rules.
 */
#include "core/handlers/ServerHostCheck.h"

#include <arpa/inet.h>
#include <string>

namespace ServerHostCheck {

namespace {

constexpr std::size_t kMaximumNameLength = 253;
constexpr std::size_t kMaximumLabelLength = 63;

bool isLabelCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

bool isAddressLiteral(const std::string& host) {
    // Sized for an IPv6 result, 16 bytes; an IPv4 one fills 4.
    unsigned char address[16];
    return inet_pton(AF_INET, host.c_str(), address) == 1 ||
           inet_pton(AF_INET6, host.c_str(), address) == 1;
}

bool isHostName(std::string_view host) {
    if (host.size() > kMaximumNameLength) {
        return false;
    }
    std::size_t start = 0;
    // The `<=` makes a trailing dot fail: for "a." the second pass starts at 2, the size, and
    // finds an empty label. For "a.b" start runs 0, 2, 4 and the loop ends.
    while (start <= host.size()) {
        std::size_t end = host.find('.', start);
        if (end == std::string_view::npos) {
            end = host.size();
        }
        std::string_view label = host.substr(start, end - start);
        if (label.empty() || label.size() > kMaximumLabelLength || label.front() == '-' ||
            label.back() == '-') {
            return false;
        }
        for (char c : label) {
            if (!isLabelCharacter(c)) {
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}

}  // namespace

bool isHostNameOrAddress(std::string_view host) {
    if (host.empty()) {
        return false;
    }
    // Also keeps an embedded NUL from cutting the text short for inet_pton.
    for (char c : host) {
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            return false;
        }
    }
    // The label rules refuse a colon, so an IPv6 literal such as ::1 passes by the address test
    // alone.
    return isAddressLiteral(std::string(host)) || isHostName(host);
}

}  // namespace ServerHostCheck
