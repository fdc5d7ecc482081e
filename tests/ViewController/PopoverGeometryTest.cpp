/*
 * Checks where popoverPlacement puts a popover and which edge it reports for an anchor, a size, a
 * preferred edge and a screen. A table covers the four edges, the flip to the opposite edge and
 * the slide along the chosen one; a second test covers a screen too small for either side.
 */
#include "ViewController/Geometry/PopoverGeometry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ombrel::ui::geometry;

// A popover 120 by 60 beside a 40 by 20 button, on a screen 1000 by 800 (bottom-up,
// so MaxY is the edge above).
struct PlacementCase {
    std::string what;
    Rect anchor;
    RectEdge preferred;
    PopoverPlacement expected;
};

TEST(PopoverGeometryTest, APopoverStandsCentredAtTheEdgeItPrefersUnlessTheScreenEndsThere) {
    const Size size{120, 60};
    const Rect screen{0, 0, 1000, 800};
    const Rect button{300, 300, 40, 20};
    // The gap to the anchor is 4. Above the button, y is 300 + 20 + 4 = 324 and x is 300 + 20 - 60
    // = 260, which centres the popover. With the anchor at 760 the top would reach 844, past 800,
    // so it flips to 760 - 4 - 60 = 696. Sliding changes only the other axis: 960 + 20 - 60 = 920
    // would end at 1040, so x becomes 880.
    const PlacementCase cases[] = {
        {"above", button, RectEdge::MaxY, {{260, 324, 120, 60}, RectEdge::MaxY}},
        {"below", button, RectEdge::MinY, {{260, 236, 120, 60}, RectEdge::MinY}},
        {"right", button, RectEdge::MaxX, {{344, 280, 120, 60}, RectEdge::MaxX}},
        {"left", button, RectEdge::MinX, {{176, 280, 120, 60}, RectEdge::MinX}},
        {"no room above: below",
         {300, 760, 40, 20},
         RectEdge::MaxY,
         {{260, 696, 120, 60}, RectEdge::MinY}},
        {"no room below: above",
         {300, 30, 40, 20},
         RectEdge::MinY,
         {{260, 54, 120, 60}, RectEdge::MaxY}},
        {"no room on the right: left",
         {900, 300, 40, 20},
         RectEdge::MaxX,
         {{776, 280, 120, 60}, RectEdge::MinX}},
        {"no room on the left: right",
         {50, 300, 40, 20},
         RectEdge::MinX,
         {{94, 280, 120, 60}, RectEdge::MaxX}},
        {"slid right to the screen's left edge",
         {10, 300, 40, 20},
         RectEdge::MaxY,
         {{0, 324, 120, 60}, RectEdge::MaxY}},
        {"slid left to the screen's right edge",
         {960, 300, 40, 20},
         RectEdge::MinY,
         {{880, 236, 120, 60}, RectEdge::MinY}},
        {"slid down from the screen's top",
         {300, 790, 40, 10},
         RectEdge::MinX,
         {{176, 740, 120, 60}, RectEdge::MinX}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(popoverPlacement(c.anchor, size, c.preferred, screen), c.expected);
    }
}

TEST(PopoverGeometryTest, APopoverWithoutRoomOnEitherSideKeepsTheEdgeWithMore) {
    const Rect screen{0, 0, 1000, 100};
    // 32 below, 40 above, 60 needed: above, though it does not fit, then kept on screen.
    const PopoverPlacement placement =
        popoverPlacement({300, 36, 40, 20}, {120, 60}, RectEdge::MinY, screen);
    EXPECT_EQ(placement.edge, RectEdge::MaxY);
    // Beside the anchor it would start at 36 + 20 + 4 = 60 and end at 120, so it is pushed down to
    // 100 - 60 = 40, over the anchor.
    EXPECT_EQ(placement.frame.y, 40);
    // A popover taller than the screen keeps its top on it.
    EXPECT_EQ(popoverPlacement({300, 36, 40, 20}, {60, 300}, RectEdge::MaxX, screen).frame.maxY(),
              100);
}

}  // namespace
