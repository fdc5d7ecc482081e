#pragma once

#include "ViewController/Geometry/Rect.h"

#include <array>
#include <vector>

// The fixed measures of the shared controls. Frames of subviews are bottom-up, in
// their parent's coordinates; the drawing of buttons, cells and outlines is top-down.
namespace ombrel::ui::geometry {

// Number badge: rounded by half its height, so a square badge is a circle.
double badgeCornerRadius(Size badge);
// The label inside the badge, two units below the badge's own frame (bottom-up).
Rect badgeLabelFrame(Size badge);

// Where the activity indicator shows its frame image (bottom-up).
Rect activityImageFrame(Size indicator);

// The frame of a check box's image, at the top left of the control (top-down), and
// where the titles of check boxes and radio buttons start.
inline constexpr Rect kCheckboxImageFrame{0, 0, 18, 18};
inline constexpr double kCheckboxTitleX = 22;
inline constexpr double kRadioTitleX = 20;

// A check box drawn in the frame of its image (top-down).
struct CheckboxDrawing {
    Rect box;                   // filled with the frame colour
    Rect inner;                 // cleared again, which leaves a frame one unit wide
    std::array<Point, 3> mark;  // the check, stroked; it reaches beyond the box
};
CheckboxDrawing checkboxDrawing(const Rect& imageFrame);
inline constexpr double kCheckMarkLineWidth = 2;

// A radio button draws at the same place whatever frame it is given (top-down).
inline constexpr Rect kRadioCircle{1, 1, 14, 14};
inline constexpr Rect kRadioDot{5, 5, 6, 6};

// The outline of a tab (top-down): up the left edge from the bottom, a tiny loop at
// the top-left corner, along the top, the same loop at the top-right corner, down the
// right edge and back along the bottom. The loops reach at most one unit outside.
struct PathElement {
    enum class Kind { Move, Line, Curve, Close };
    Kind kind = Kind::Move;
    Point to;
    Point control1;
    Point control2;
};
std::vector<PathElement> tabOutline(const Rect& bounds);

// The bottom line of a selected tab: from `from` to `to`, two units wide.
struct Segment {
    Point from;
    Point to;
};
Segment selectedTabLine(const Rect& bounds);
inline constexpr double kSelectedTabLineWidth = 2;
// The tab's title is centred across and set three units below the top.
Point tabTitleOrigin(const Rect& bounds, double titleWidth);

// The rounded selection of an outline row (top-down).
Rect outlineSelectionRect(const Rect& row);
inline constexpr double kOutlineSelectionRadius = 4;
inline constexpr double kOutlineSelectionLineWidth = 2;

}  // namespace ombrel::ui::geometry
