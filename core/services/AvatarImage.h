#pragma once

#include "core/services/AvatarImageSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The pixel work on avatar images, which the core otherwise holds as their encoded
// bytes: checking that bytes are an image within the limits, and making the PNG
// thumbnail. JPEG and PNG are read; nothing else reaches the decoder. Stateless;
// any thread.
class AvatarImage {
  public:
    struct Pixels {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba;  // width × height × 4 bytes, rows top down
    };

    AvatarImage() = delete;

    // The image's pixels; none when the bytes are over the size cap, announce more
    // pixels than the pixel cap, or do not decode.
    static std::optional<Pixels> decode(std::string_view bytes, const AvatarImageSettings& limits);
    static bool isImage(std::string_view bytes, const AvatarImageSettings& limits);

    // The image scaled, keeping its proportions, so that its larger side is the
    // thumbnail side, written as PNG; none when the bytes are no image as above.
    static std::optional<std::string> thumbnail(std::string_view bytes,
                                                const AvatarImageSettings& limits);

    // The PNG bytes of `pixels`; none when they cannot be written.
    static std::optional<std::string> encodePng(const Pixels& pixels);
};
