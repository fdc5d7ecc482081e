#pragma once

#include "ViewController/Geometry/Rect.h"

#include <cstddef>
#include <vector>

// The sizing of the select popup list.
namespace ombrel::ui::geometry {

inline constexpr double kSelectRowHeight = 24;
inline constexpr double kSelectMaximumViewHeight = 400;
inline constexpr int kSelectWidthMargin = 15;

// The widest text measured so far and the sizes it gave the table and the list's view.
struct SelectListSizing {
    int biggestWidth = 0;
    bool resized = false;  // whether a wider text set the two sizes below
    Size table;
    Size view;
};

// Goes through the widths of the items' texts in order: each one wider than the widest
// so far becomes the widest (its integer part) and sizes the table to every row and
// the view to at most 400 high. The widest never shrinks.
SelectListSizing selectListSizing(int biggestWidth, const std::vector<double>& textWidths);

// What getMaxWidth answers for that widest text.
inline double selectListWidth(int biggestWidth) {
    return biggestWidth + kSelectWidthMargin;
}

}  // namespace ombrel::ui::geometry
