#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ombrel::tools {

inline constexpr std::uint32_t kSoundSampleRate = 48000;

// One sound of the client, made here from tones: mono 16-bit samples at
// kSoundSampleRate. `name` is the name the screens play it by.
struct SoundArtwork {
    std::string name;
    std::vector<std::int16_t> (*synthesize)();
};

std::vector<SoundArtwork> soundArtworks();

}  // namespace ombrel::tools
