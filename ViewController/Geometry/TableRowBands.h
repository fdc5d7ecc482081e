#pragma once

#include "ViewController/Geometry/Rect.h"

#include <vector>

// The alternating row bands behind a table, in the table's top-down coordinates.
namespace ombrel::ui::geometry {

struct RowBand {
    Rect rect;
    bool beige = false;  // white otherwise
};

// Bands for the clip rectangle `clip`: one per row pitch (row height plus vertical
// spacing), each as wide as the visible area and `rowHeight` high, cut to the clip.
// The arithmetic is single precision, as the table's own.
std::vector<RowBand> rowBands(const Rect& clip, const Rect& visible, float rowHeight,
                              float verticalSpacing);

}  // namespace ombrel::ui::geometry
