#pragma once

#include "toolkit/KTGUID.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace ombrel::server {

// The server's clock, as the protocol's timestamps carry it: milliseconds since 1970.
inline std::int64_t nowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A fresh id in its 16 wire bytes.
inline std::string newId() {
    return KTGUID::dataWithGUID(KTGUID::random());
}

}  // namespace ombrel::server
