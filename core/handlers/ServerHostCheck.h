#pragma once

#include <string_view>

// The session server that the unauthenticated version check names receives the
// password digest next, so its address is taken only in the one form that can
// name nothing else: a host name (letters, digits and hyphens in dot-separated
// labels) or an IPv4 or IPv6 literal. A scheme, a port, a path, white space or a
// control character makes it unusable.
namespace ServerHostCheck {

bool isHostNameOrAddress(std::string_view host);

}  // namespace ServerHostCheck
