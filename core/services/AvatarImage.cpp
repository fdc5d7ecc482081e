/*
 * Turns encoded image bytes held in memory into a bounded PNG thumbnail with the stb libraries.
 * The header is checked against the limits first, then the pixels are decoded to RGBA, scaled and
 * encoded again. Each step answers a failure with an empty result, which the next one passes on,
 * and no state is kept between calls.
 */
#include "core/services/AvatarImage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

namespace {

constexpr int kChannels = 4;

const stbi_uc* asBytes(std::string_view bytes) {
    return reinterpret_cast<const stbi_uc*>(bytes.data());
}

// What the header announces, read without decoding a pixel.
bool announcedSizeIsAllowed(std::string_view bytes, const AvatarImageSettings& limits) {
    // The INT_MAX test protects the casts below, since stb takes the length as an int.
    if (bytes.empty() || bytes.size() > limits.maximumImageBytes ||
        bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    if (stbi_info_from_memory(asBytes(bytes), static_cast<int>(bytes.size()), &width, &height,
                              &channels) == 0) {
        return false;
    }
    if (width <= 0 || height <= 0) {
        return false;
    }
    // Multiplied in 64 bits: 65536 by 65536 is 2^32, which would overflow an int. An image of
    // exactly the maximum is allowed.
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <=
           limits.maximumPixels;
}

void appendToString(void* context, void* data, int size) {
    // Appends, so the PNG comes out whole however many pieces the writer delivers.
    if (size > 0) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
    }
}

}  // namespace

std::optional<AvatarImage::Pixels> AvatarImage::decode(std::string_view bytes,
                                                       const AvatarImageSettings& limits) {
    if (!announcedSizeIsAllowed(bytes, limits)) {
        return std::nullopt;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    // stb is asked for four channels whatever the source has, so the buffer size below uses
    // kChannels; channels only receives the source's own count. The deleter frees stb's buffer on
    // every return.
    std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> decoded(
        stbi_load_from_memory(asBytes(bytes), static_cast<int>(bytes.size()), &width, &height,
                              &channels, kChannels),
        &stbi_image_free);
    if (!decoded || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    Pixels pixels;
    pixels.width = width;
    pixels.height = height;
    const std::size_t size =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kChannels;
    pixels.rgba.assign(decoded.get(), decoded.get() + size);
    return pixels;
}

bool AvatarImage::isImage(std::string_view bytes, const AvatarImageSettings& limits) {
    // Costs a full decode, not just a look at the header.
    return decode(bytes, limits).has_value();
}

std::optional<std::string> AvatarImage::thumbnail(std::string_view bytes,
                                                  const AvatarImageSettings& limits) {
    std::optional<Pixels> image = decode(bytes, limits);
    if (!image || limits.thumbnailSide <= 0) {
        return std::nullopt;
    }
    // The longer side becomes thumbnailSide and the ratio is kept: with a side of 128, 400 by 300
    // scales by 0.32 to 128 by 96. Smaller images are enlarged. The clamp keeps a very thin image
    // at one pixel or more: 2000 by 3 would otherwise round to a height of 0.
    const double scale = static_cast<double>(limits.thumbnailSide) /
                         static_cast<double>(std::max(image->width, image->height));
    Pixels small;
    small.width =
        std::clamp(static_cast<int>(std::lround(image->width * scale)), 1, limits.thumbnailSide);
    small.height =
        std::clamp(static_cast<int>(std::lround(image->height * scale)), 1, limits.thumbnailSide);
    small.rgba.resize(static_cast<std::size_t>(small.width) *
                      static_cast<std::size_t>(small.height) * kChannels);
    // A stride of 0 tells stb that the rows are packed without padding, as both buffers are.
    if (stbir_resize_uint8(image->rgba.data(), image->width, image->height, 0, small.rgba.data(),
                           small.width, small.height, 0, kChannels) == 0) {
        return std::nullopt;
    }
    return encodePng(small);
}

std::optional<std::string> AvatarImage::encodePng(const Pixels& pixels) {
    // The writer gets a bare pointer and reads width * height * 4 bytes from it, so a buffer of
    // another size must be refused first.
    if (pixels.width <= 0 || pixels.height <= 0 ||
        pixels.rgba.size() != static_cast<std::size_t>(pixels.width) *
                                  static_cast<std::size_t>(pixels.height) * kChannels) {
        return std::nullopt;
    }
    std::string png;
    if (stbi_write_png_to_func(&appendToString, &png, pixels.width, pixels.height, kChannels,
                               pixels.rgba.data(), pixels.width * kChannels) == 0) {
        return std::nullopt;
    }
    return png;
}
