#pragma once

#include <cstdint>
#include <string_view>

namespace ombrel {

// One audio device as the media bridge lists it: its index in the voice engine's
// list, its name and its unique id, each cut to fit with a terminator.
struct AudioDevice {
    static constexpr std::size_t kTextSize = 128;

    std::int32_t index = 0;
    char name[kTextSize] = {};      // UTF-8
    char uniqueId[kTextSize] = {};  // UTF-8

    // Texts longer than 127 bytes are cut at the last whole UTF-8 character.
    static AudioDevice make(std::int32_t index, std::string_view name, std::string_view uniqueId);
};

}  // namespace ombrel
