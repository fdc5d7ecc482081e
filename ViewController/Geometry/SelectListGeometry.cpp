/*
 * Widens the select list to its longest text and caps the height of its view; when no text is
 * wider than the given width, both sizes stay zero.
 */
#include "ViewController/Geometry/SelectListGeometry.h"

#include <algorithm>

namespace ombrel::ui::geometry {

SelectListSizing selectListSizing(int biggestWidth, const std::vector<double>& textWidths) {
    SelectListSizing sizing;
    sizing.biggestWidth = biggestWidth;
    const double rows = static_cast<double>(textWidths.size()) * kSelectRowHeight;
    for (double width : textWidths) {
        if (width > sizing.biggestWidth) {
            // From 100, a text of 120.7 gives 120 and a list width of 135.
            sizing.biggestWidth = static_cast<int>(width);
            sizing.resized = true;
            const double listWidth = selectListWidth(sizing.biggestWidth);
            sizing.table = Size{listWidth, rows};
            sizing.view = Size{listWidth, std::min(kSelectMaximumViewHeight, rows)};
        }
    }
    return sizing;
}

}  // namespace ombrel::ui::geometry
