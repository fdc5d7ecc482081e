#pragma once

#include "ViewController/Geometry/Rect.h"

#include <cstddef>
#include <vector>

// The avatars' arithmetic, bottom-up as their views place their children.
namespace ombrel::ui::geometry {

// The drawn initials (or number) are a square image of this side.
inline constexpr double kInitialsImageSide = 136;
// The text's bottom edge stands this far above the image's bottom.
inline constexpr double kInitialsTextBottom = 23;
// The bordered avatar's border, and the presence bar's width.
inline constexpr double kBorderedAvatarBorder = 2;
inline constexpr double kPresenceBarWidth = 6;
// Downloaded images shown in an avatar this small or smaller take this size.
inline constexpr double kSmallAvatarSide = 48;

// The image view of an avatar W × H inside its own view: inset by the border on
// every side (none in the plain style).
Rect avatarImageFrame(double width, double height, double border);

// The presence avatar W × H: a square as high as the view, centred across it, and
// the presence bar along its right edge.
Rect presenceAvatarImageFrame(double width, double height);
Rect presenceBarFrame(double width, double height);

// Where the text of the given bounding size goes in the initials image: centred
// across, its bottom 23 above the image's bottom.
Rect initialsTextFrame(double textWidth, double textHeight);

// The places of the avatars of a grid S wide for `count` participants, in the order
// avatar1 … avatar4: one fills the square, two share it side by side, three or more
// take its four quarters (top left, top right, bottom left, bottom right). S and
// S/2 are single precision, as the grid reads them. None for no participant.
std::vector<Rect> avatarGridPlaces(std::size_t count, double side);

}  // namespace ombrel::ui::geometry
