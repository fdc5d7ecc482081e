#pragma once

#include <cstdint>
#include <string>

// A codec as a network report would describe it.
struct NetworkCodec {
    std::int32_t payloadType = 0;
    std::string payloadName;
    std::int64_t payloadFrequency = 0;
    std::int64_t packetSize = 0;
    std::int64_t numChannels = 0;
    std::int64_t rate = 0;
};
