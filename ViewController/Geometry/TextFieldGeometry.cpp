/*
 * Lays out the validating field and its error bubble, and picks the field that Tab moves to.
 * `bubbleFrame` takes the side from `bubbleLayout`, so the width a message is measured in and the
 * frame built from its height must come from the same field and superview width.
 */
#include "ViewController/Geometry/TextFieldGeometry.h"

#include <algorithm>

namespace ombrel::ui::geometry {

Rect innerTextFieldFrame(Size field) {
    return Rect{8, 2, field.width - 16, field.height - 5};
}

BubbleLayout bubbleLayout(const Rect& field, double superviewWidth) {
    const double right = field.maxX() + kBubbleGap;
    // For a field ending at x = 220 the superview must be wider than 230 + 162 = 392.
    if (superviewWidth > right + kBubbleWidth) {
        return BubbleLayout{BubbleSide::Right, kBubbleTextWidth};
    }
    return BubbleLayout{BubbleSide::Under, field.width - kBubbleUnderTextInset};
}

Rect bubbleFrame(const Rect& field, Size superview, double textHeight) {
    const BubbleLayout layout = bubbleLayout(field, superview.width);
    const double height = textHeight + kBubbleVerticalMargins;
    Rect frame;
    if (layout.side == BubbleSide::Right) {
        // Centred on the field's height: a bubble 50 high beside a field at y = 100, 30 high,
        // starts at 90.
        frame = Rect{field.maxX() + kBubbleGap, field.y - (height - field.height) / 2, kBubbleWidth,
                     height};
    } else {
        frame = Rect{field.x, field.y - height - kBubbleUnderGap, field.width, height};
    }
    if (frame.y >= 0) {
        return frame;
    }
    Rect shifted{frame.x + kBubbleLowShift, field.y, frame.width - kBubbleLowShift, height};
    if (shifted.width > 0) {
        return shifted;
    }
    // A bubble on the right is 162 wide, less than the shift of 230, so once too low it ends up
    // here.
    if (layout.side == BubbleSide::Right) {
        frame.y = 0;
        return frame;
    }
    // Above the field, as far up as the superview lets it go.
    frame.y = std::max(0.0, std::min(field.maxY() + kBubbleUnderGap, superview.height - height));
    return frame;
}

std::optional<std::size_t> nextFieldBelow(const Rect& current,
                                          const std::vector<Rect>& candidates) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Rect& candidate = candidates[i];
        // The strict test also skips the current field itself and its neighbours on the same line.
        if (candidate.y >= current.y) {
            continue;
        }
        if (!best || candidate.y > candidates[*best].y) {
            best = i;
        }
    }
    return best;
}

}  // namespace ombrel::ui::geometry
