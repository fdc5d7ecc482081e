/*
 * Places a popover beside an anchor: it chooses a side, puts the frame there across a gap and
 * centred on the anchor, then slides it onto the screen. The edge returned with the frame is the
 * side chosen, which can differ from the preferred one. Here y grows upwards, so MaxY is the top
 * side.
 */
#include "ViewController/Geometry/PopoverGeometry.h"

#include <algorithm>

namespace ombrel::ui::geometry {
namespace {

bool isHorizontal(RectEdge edge) {
    return edge == RectEdge::MinX || edge == RectEdge::MaxX;
}

Rect frameAt(const Rect& anchor, Size size, RectEdge edge) {
    switch (edge) {
        case RectEdge::MinX:
            return Rect{anchor.minX() - kPopoverGap - size.width, anchor.midY() - size.height / 2,
                        size.width, size.height};
        case RectEdge::MaxX:
            return Rect{anchor.maxX() + kPopoverGap, anchor.midY() - size.height / 2, size.width,
                        size.height};
        case RectEdge::MinY:
            return Rect{anchor.midX() - size.width / 2, anchor.minY() - kPopoverGap - size.height,
                        size.width, size.height};
        case RectEdge::MaxY:
            return Rect{anchor.midX() - size.width / 2, anchor.maxY() + kPopoverGap, size.width,
                        size.height};
    }
    return Rect{};
}

// The room between the anchor's edge and the screen's edge on that side.
double roomBeside(const Rect& anchor, RectEdge edge, const Rect& screen) {
    // Negative when the anchor lies closer to the screen's edge than the gap, or beyond it; the
    // comparison of two sides still holds then.
    switch (edge) {
        case RectEdge::MinX:
            return anchor.minX() - kPopoverGap - screen.minX();
        case RectEdge::MaxX:
            return screen.maxX() - anchor.maxX() - kPopoverGap;
        case RectEdge::MinY:
            return anchor.minY() - kPopoverGap - screen.minY();
        case RectEdge::MaxY:
            return screen.maxY() - anchor.maxY() - kPopoverGap;
    }
    return 0;
}

// Moves `low` so that [low, low + length] lies in [from, to]. A popover larger than the
// screen keeps its left edge, or its top, on it.
double slidAcross(double low, double length, double from, double to) {
    // The outer bound wins: on a screen from 0 to 1000, a length of 300 at 850 moves to 700, while
    // a length of 1200 starts at 0.
    return std::max(from, std::min(low, to - length));
}
double slidUpright(double low, double length, double from, double to) {
    // The order is reversed here so that the upper end wins: on 0 to 800, a length of 900 starts
    // at -100 and its top is at 800.
    return std::min(to - length, std::max(low, from));
}

}  // namespace

RectEdge oppositeEdge(RectEdge edge) {
    switch (edge) {
        case RectEdge::MinX:
            return RectEdge::MaxX;
        case RectEdge::MaxX:
            return RectEdge::MinX;
        case RectEdge::MinY:
            return RectEdge::MaxY;
        case RectEdge::MaxY:
            return RectEdge::MinY;
    }
    return edge;
}

Size popoverFrameSize(Size content) {
    return Size{content.width + 2 * kPopoverBorder, content.height + 2 * kPopoverBorder};
}

// The size is used as the frame's own, so it must already include the border.
PopoverPlacement popoverPlacement(const Rect& anchor, Size size, RectEdge preferred,
                                  const Rect& screen) {
    const double needed = isHorizontal(preferred) ? size.width : size.height;
    RectEdge edge = preferred;
    const double room = roomBeside(anchor, preferred, screen);
    // Changes sides only for strictly more room, even if that is still too little: with 200
    // needed, 100 here and 150 opposite, it changes; with equal room it stays.
    if (room < needed && roomBeside(anchor, oppositeEdge(preferred), screen) > room) {
        edge = oppositeEdge(preferred);
    }
    Rect frame = frameAt(anchor, size, edge);
    // Both axes are slid, so a popover that fits on neither side may cover the gap and the anchor;
    // the edge stays as chosen.
    frame.x = slidAcross(frame.x, frame.width, screen.minX(), screen.maxX());
    frame.y = slidUpright(frame.y, frame.height, screen.minY(), screen.maxY());
    return PopoverPlacement{frame, edge};
}

}  // namespace ombrel::ui::geometry
