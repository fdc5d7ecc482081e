#pragma once

#include <cstddef>
#include <cstdint>

// The limits on avatar images. Their bytes come from the server and from the caches
// folder, so nothing trusts them: bytes above the size cap, or whose header
// announces more pixels than the pixel cap, are refused before a pixel is decoded.
// One shared value; tests register their own before the first lookup.
struct AvatarImageSettings {
    // An avatar is a photo of a face: a few hundred kilobytes at most in practice.
    std::size_t maximumImageBytes = 8 * 1024 * 1024;
    // 4096 × 4096: a decoded image then takes at most 64 MiB of RGBA.
    std::uint64_t maximumPixels = 4096ULL * 4096ULL;
    // The thumbnail fits into a square of this side, keeping its proportions.
    int thumbnailSide = 48;
};
