/*
 * Plain counters for one received stream, with no logic of their own. Each field starts at zero,
 * so a record nobody filled looks the same as one whose measurements were all zero.
 */
#pragma once

#include <cstdint>

// The receiving side of one stream: jitter buffer, RTP and RTCP counters.
struct ReceiverNetworkStatistics {
    std::int64_t netEqCurrentBufferSize = 0;
    std::int64_t netEqCurrentDiscardRate = 0;
    std::int64_t netEqCurrentExpandRate = 0;
    std::int64_t netEqCurrentPacketLossRate = 0;
    std::int64_t netEqMinWaitingTime = 0;
    std::int64_t netEqMeanWaitingTime = 0;
    std::int64_t netEqMedianWaitingTime = 0;
    std::int64_t netEqMaxWaitingTime = 0;
    std::uint64_t rtpAverageJitter = 0;
    std::uint64_t rtpMaxJitter = 0;
    std::uint64_t rtpDiscardedPackets = 0;
    std::int64_t rtcpBytesReceived = 0;
    std::int64_t rtcpPacketsReceived = 0;
    std::uint64_t rtcpJitterSamples = 0;
    std::int64_t rtcpRoundTripTime = 0;
};
