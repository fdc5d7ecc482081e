#pragma once

#include "toolkit/KTIPEndPoint.h"

#include <cstdint>

// The connection a server message came on: pushes of the main connection and of
// each conference's connection are told apart by it.
struct MessageOrigin {
    // Unique in the process for every connection made; never 0.
    std::uint64_t connectionId = 0;
    KTIPEndPoint endPoint;
};
