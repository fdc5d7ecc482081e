#pragma once

#include "ViewController/Geometry/Rect.h"

// Where a popover stands beside the rectangle it points at, bottom-up, in the
// coordinates of the screen it opens on.
namespace ombrel::ui::geometry {

// An edge of a rectangle, by the coordinate it lies on.
enum class RectEdge { MinX, MinY, MaxX, MaxY };

RectEdge oppositeEdge(RectEdge edge);

// The popover keeps this far from the rectangle it points at.
inline constexpr double kPopoverGap = 4;
// Its frame around the content, on every side.
inline constexpr double kPopoverBorder = 1;

Size popoverFrameSize(Size content);

struct PopoverPlacement {
    Rect frame;
    RectEdge edge;  // the edge of the anchor it stands at, after any flip

    bool operator==(const PopoverPlacement&) const = default;
};

// A popover of `size` at the `preferred` edge of `anchor`, centred along that edge. When
// it would leave `screen` on that side and the opposite side has more room, it stands
// at the opposite edge instead. Then it moves as little as keeps it on the screen: along
// the edge, or, where neither side has the room, over the anchor.
PopoverPlacement popoverPlacement(const Rect& anchor, Size size, RectEdge preferred,
                                  const Rect& screen);

}  // namespace ombrel::ui::geometry
