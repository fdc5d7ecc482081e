#pragma once

#include "ViewController/Geometry/Rect.h"

#include <cstddef>

// The tab bar's arithmetic. Its measures count from the bar's top edge, as its
// layout constraints do.
namespace ombrel::ui::geometry {

inline constexpr float kTabMaximumWidth = 150;
inline constexpr float kTabSpacing = 4;
inline constexpr double kTabButtonHeight = 31;
inline constexpr double kTabButtonTop = 3;
inline constexpr double kTabLineTop = 33;
inline constexpr double kTabLineHeight = 1;
inline constexpr double kTabContentTop = 34;

// The width of each of `count` tabs in a bar `barWidth` wide, in single precision as
// the bar computes it: the bar shared out with 4 between neighbours, at most 150.
// Without tabs there is no width to share: 0.
float tabWidth(double barWidth, std::size_t count);

// The left edge of the tab at `index`: the integer part of i * w + i * 4 + 1.
int tabX(std::size_t index, float width);

}  // namespace ombrel::ui::geometry
