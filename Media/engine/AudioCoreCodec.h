#pragma once

#include <cstdint>
#include <string>

// A codec as the voice engine lists it.
struct AudioCoreCodec {
    std::int64_t payloadType = 0;
    std::string payloadName;
    std::int64_t payloadFrequency = 0;
    std::int64_t packetSize = 0;
    std::int64_t channelsCount = 0;
    std::int64_t rate = 0;
};
