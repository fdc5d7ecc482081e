/*
 * Shares the bar's width among the tabs and places each one by its index.
 */
#include "ViewController/Geometry/TabsGeometry.h"

#include <algorithm>

namespace ombrel::ui::geometry {

float tabWidth(double barWidth, std::size_t count) {
    if (count == 0) {
        return 0;
    }
    const auto n = static_cast<float>(count);
    // Three tabs in a bar 408 wide get (408 - 8) / 3, about 133.3 each.
    const float shared = (static_cast<float>(barWidth) - kTabSpacing * (n - 1)) / n;
    return std::min(kTabMaximumWidth, shared);
}

int tabX(std::size_t index, float width) {
    const auto i = static_cast<float>(index);
    return static_cast<int>(i * width + i * kTabSpacing + 1);
}

}  // namespace ombrel::ui::geometry
