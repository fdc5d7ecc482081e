#pragma once

#include "platform/error/Error.h"

#include <cstdint>
#include <string_view>

// Host and port that come from a server (a session-server redirect, a conference
// manager) are checked before anything connects to them.
namespace EndPointCheck {

// True for a non-empty host and a port from 1 to 65535; otherwise fills `error`
// ("Connection", InvalidEndPoint) and answers false.
bool isUsable(std::string_view host, std::int64_t port, platform::Error* error);

}  // namespace EndPointCheck
