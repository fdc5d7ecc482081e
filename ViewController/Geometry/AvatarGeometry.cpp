/*
 * Turns sizes into frames by plain arithmetic, without state or clamping, so a size too small for
 * its border or text gives negative measures.
 */
#include "ViewController/Geometry/AvatarGeometry.h"

namespace ombrel::ui::geometry {

Rect avatarImageFrame(double width, double height, double border) {
    return Rect{border, border, width - 2 * border, height - 2 * border};
}

// A view of 60 × 40 puts the square at x = 10; one narrower than high gives a negative x.
Rect presenceAvatarImageFrame(double width, double height) {
    return Rect{(width - height) / 2, 0, height, height};
}

Rect presenceBarFrame(double width, double height) {
    return Rect{width - kPresenceBarWidth, 0, kPresenceBarWidth, height};
}

Rect initialsTextFrame(double textWidth, double textHeight) {
    return Rect{(kInitialsImageSide - textWidth) / 2, kInitialsTextBottom, textWidth, textHeight};
}

std::vector<Rect> avatarGridPlaces(std::size_t count, double side) {
    const auto s = static_cast<float>(side);
    const float half = s / 2;
    if (count == 0) {
        return {};
    }
    if (count == 1) {
        return {Rect{0, 0, s, s}};
    }
    if (count == 2) {
        return {Rect{0, 0, half, s}, Rect{half, 0, half, s}};
    }
    // Since y grows upwards, the top row is the one at y = half. More than four participants still
    // get four places.
    return {Rect{0, half, half, half}, Rect{half, half, half, half}, Rect{0, 0, half, half},
            Rect{half, 0, half, half}};
}

}  // namespace ombrel::ui::geometry
