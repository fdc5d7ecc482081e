/*
 * Cuts the visible area into alternating row bands, covering only the rows that the clip touches.
 */
#include "ViewController/Geometry/TableRowBands.h"

namespace ombrel::ui::geometry {

std::vector<RowBand> rowBands(const Rect& clip, const Rect& visible, float rowHeight,
                              float verticalSpacing) {
    std::vector<RowBand> bands;
    const float pitch = rowHeight + verticalSpacing;
    if (pitch <= 0) {
        return bands;
    }
    const auto clipMinY = static_cast<float>(clip.minY());
    // Starts at the row holding the clip's top: with pitch 20 and clip top 45, at 40.
    float y = static_cast<float>(static_cast<long>(clipMinY / pitch)) * pitch;
    while (y < static_cast<float>(clip.maxY())) {
        Rect band{visible.minX(), y, visible.width, pitch - verticalSpacing};
        // Measuring from the band's middle keeps rounding in `y` from changing the row's parity.
        bool odd = static_cast<long>((y + pitch / 2) / pitch) % 2 != 0;
        bands.push_back(RowBand{band.intersected(clip), !odd});
        y += pitch;
    }
    return bands;
}

}  // namespace ombrel::ui::geometry
