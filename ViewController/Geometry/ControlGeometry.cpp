/*
 * Derives the frames, points and path elements of the shared controls from a size or a rectangle,
 * without keeping state or clamping.
 */
#include "ViewController/Geometry/ControlGeometry.h"

namespace ombrel::ui::geometry {
namespace {

constexpr double kActivityImageWidth = 64;
constexpr double kActivityImageHeight = 50;
constexpr double kActivityImageBottom = 30;

}  // namespace

double badgeCornerRadius(Size badge) {
    return badge.height / 2;
}

Rect badgeLabelFrame(Size badge) {
    return Rect{0, -2, badge.width, badge.height};
}

// An indicator 100 wide puts the image at x = 18; its height has no influence, as the bottom is
// fixed.
Rect activityImageFrame(Size indicator) {
    return Rect{(indicator.width - kActivityImageWidth) / 2, kActivityImageBottom,
                kActivityImageWidth, kActivityImageHeight};
}

// The mark moves with the frame's origin: for a frame at (0, 0) it runs from (5, 6) through (9,
// 11) to (18, 0).
CheckboxDrawing checkboxDrawing(const Rect& imageFrame) {
    const double x = imageFrame.x;
    const double y = imageFrame.y;
    return CheckboxDrawing{imageFrame.insetBy(2, 2),
                           imageFrame.insetBy(3, 3),
                           {Point{x + 5, y + 6}, Point{x + 9, y + 11}, Point{x + 18, y}}};
}

std::vector<PathElement> tabOutline(const Rect& b) {
    using Kind = PathElement::Kind;
    const Point topLeft{b.minX(), b.minY()};
    const Point topRight{b.maxX(), b.minY()};
    // Each loop starts and ends in its corner with both control points here, so the curve itself
    // gets only 0.75 of a unit out, at its middle.
    const Point outsideLeft{b.minX() - 1, b.minY() - 1};
    const Point outsideRight{b.maxX() + 1, b.minY() - 1};
    return {
        {Kind::Move, {b.minX(), b.maxY()}, {}, {}},
        {Kind::Line, topLeft, {}, {}},
        {Kind::Curve, topLeft, outsideLeft, outsideLeft},
        {Kind::Line, topRight, {}, {}},
        {Kind::Curve, topRight, outsideRight, outsideRight},
        {Kind::Line, {b.maxX(), b.maxY()}, {}, {}},
        {Kind::Line, {b.minX(), b.maxY()}, {}, {}},
        {Kind::Close, {}, {}, {}},
    };
}

// One unit above the bottom edge, so that a stroke two units wide ends exactly on that edge.
Segment selectedTabLine(const Rect& b) {
    return Segment{{b.minX(), b.maxY() - 1}, {b.maxX(), b.maxY() - 1}};
}

// Only the width of b counts, so the point is relative to the tab's own corner, while the outline
// follows b's origin.
Point tabTitleOrigin(const Rect& b, double titleWidth) {
    return Point{(b.width - titleWidth) / 2, 3};
}

Rect outlineSelectionRect(const Rect& row) {
    return row.insetBy(1, 4);
}

}  // namespace ombrel::ui::geometry
