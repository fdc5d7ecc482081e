#pragma once

#include <cstdint>

// The sending side of one stream.
struct SenderNetworkStatistics {
    std::int64_t rtcpBytesSent = 0;
    std::int64_t rtcpPacketsSent = 0;
};
