/*
 * Pins the numbers of the geometry behind the controls, without creating a widget: frames and
 * outlines, table row bands, level meter lights and bars, and the stack of rows of different
 * heights. Plain values go in and rectangles, points or indices come out. They are compared
 * exactly, except for light intensities and bar sections, which are computed from fractions and
 * may differ by 1e-9. RowStack is the one object here that is changed after it is built, so its
 * tests also check what a change does to sums already made.
 */
#include "ViewController/Geometry/ControlGeometry.h"
#include "ViewController/Geometry/LevelMeterLayout.h"
#include "ViewController/Geometry/Rect.h"
#include "ViewController/Geometry/RowStack.h"
#include "ViewController/Geometry/TableRowBands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace ombrel::ui::geometry;

TEST(GeometryTest, FlippingTurnsABottomUpFrameIntoATopDownOneAndBack) {
    Rect frame{10, 30, 64, 50};
    // The new y is the height of the surroundings less the old y and the frame's own height: 200 -
    // 30 - 50 = 120. Applying the same step again gives 200 - 120 - 50 = 30.
    Rect topDown = flipped(frame, 200);
    EXPECT_EQ(topDown, (Rect{10, 120, 64, 50}));
    EXPECT_EQ(flipped(topDown, 200), frame);
}

TEST(GeometryTest, BadgeIsRoundedByHalfItsHeightAndItsLabelSitsTwoBelow) {
    EXPECT_EQ(badgeCornerRadius({20, 20}), 10);
    // A wider badge keeps the radius of 10, since only the height counts.
    EXPECT_EQ(badgeCornerRadius({30, 20}), 10);
    // The label's frame is bottom-up with y at -2, so flipping it within 20 gives 20 + 2 - 20 = 2,
    // two units down from the top.
    EXPECT_EQ(flipped(badgeLabelFrame({30, 20}), 20), (Rect{0, 2, 30, 20}));
}

TEST(GeometryTest, ActivityImageIsCentredAcrossAndThirtyAboveTheBottom) {
    // The image is 64 wide, so x is (200 - 64) / 2 = 68, and (100 - 64) / 2 = 18 in the narrower
    // view.
    EXPECT_EQ(activityImageFrame({200, 120}), (Rect{68, 30, 64, 50}));
    EXPECT_EQ(activityImageFrame({100, 120}).x, 18);
}

TEST(GeometryTest, CheckboxLeavesAOneUnitFrameAndAMarkReachingBeyondIt) {
    CheckboxDrawing drawing = checkboxDrawing(Rect{0, 0, 18, 18});
    EXPECT_EQ(drawing.box, (Rect{2, 2, 14, 14}));
    EXPECT_EQ(drawing.inner, (Rect{3, 3, 12, 12}));
    EXPECT_THAT(drawing.mark, ::testing::ElementsAre(Point{5, 6}, Point{9, 11}, Point{18, 0}));
    // The box ends at 2 + 14 = 16 and starts at y 2, so the mark's tip at (18, 0) is beyond it on
    // both axes.
    EXPECT_GT(drawing.mark[2].x, drawing.box.maxX());
    EXPECT_LT(drawing.mark[2].y, drawing.box.minY());
}

TEST(GeometryTest, TabOutlineStaysOnTheBoundsApartFromItsCornerLoops) {
    Rect bounds{0, 0, 80, 30};
    auto outline = tabOutline(bounds);
    ASSERT_EQ(outline.size(), 8u);
    EXPECT_EQ(outline.front().to, (Point{0, 30}));
    for (const PathElement& element : outline) {
        if (element.kind == PathElement::Kind::Curve) {
            EXPECT_EQ(element.to.y, 0) << "each loop starts and ends on a top corner";
            // Both control points coincide one unit above the bounds, which makes a loop at the
            // corner rather than a rounding inside it.
            EXPECT_EQ(element.control1, element.control2);
            EXPECT_EQ(element.control1.y, -1);
        }
    }
    // The line runs one unit above the bottom edge at 30, so a stroke two units thick and centred
    // on it fills the last two rows.
    Segment line = selectedTabLine(bounds);
    EXPECT_EQ(line.from, (Point{0, 29}));
    EXPECT_EQ(line.to, (Point{80, 29}));
    // The title is centred across: (80 - 40) / 2 = 20.
    EXPECT_EQ(tabTitleOrigin(bounds, 40), (Point{20, 3}));
}

TEST(GeometryTest, OutlineSelectionIsTheRowInsetByOneAcrossAndFourAlong) {
    EXPECT_EQ(outlineSelectionRect(Rect{0, 20, 200, 24}), (Rect{1, 24, 198, 16}));
}

// Rows 20 high with a spacing of 2: bands at 0, 22, 44 ..., 20 high, beige first.
TEST(GeometryTest, RowBandsAlternateFromBeigeAndStartAtTheBandAboveTheClip) {
    Rect visible{0, 0, 300, 200};
    // Each band starts 20 + 2 = 22 after the one before. A fourth would start at 66, exactly where
    // the clip ends, and is left out.
    auto bands = rowBands(Rect{0, 0, 300, 66}, visible, 20, 2);
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands[0].rect, (Rect{0, 0, 300, 20}));
    EXPECT_EQ(bands[1].rect, (Rect{0, 22, 300, 20}));
    EXPECT_EQ(bands[2].rect, (Rect{0, 44, 300, 20}));
    EXPECT_TRUE(bands[0].beige);
    EXPECT_FALSE(bands[1].beige);
    EXPECT_TRUE(bands[2].beige);

    // The clip starts at 50, inside band 2, which runs from 44 to 64, so 14 units of it remain.
    // Its colour follows its number in the whole table, not its place in the clip; otherwise the
    // colours would swap while scrolling.
    auto clipped = rowBands(Rect{0, 50, 300, 30}, visible, 20, 2);
    ASSERT_FALSE(clipped.empty());
    EXPECT_TRUE(clipped[0].beige) << "the band at 44, cut to the clip";
    EXPECT_EQ(clipped[0].rect, (Rect{0, 50, 300, 14}));
    EXPECT_FALSE(clipped[1].beige);
    // With no height and no spacing the step between bands is 0 and could never cover the clip, so
    // the result is empty.
    EXPECT_TRUE(rowBands(Rect{0, 0, 10, 10}, visible, 0, 0).empty());
}

LevelMeterInput tenLights(double level) {
    LevelMeterInput input;
    input.numLights = 10;
    input.level = level;
    // Upper limits of the three colour bands as parts of the full scale, in rising order.
    input.bandMaxValues = {0.7, 0.9, 1.0};
    input.numColorThresholds = 3;
    return input;
}

TEST(GeometryTest, LevelLightsTakeTheBandOfTheirTopAndStackFromTheFarEnd) {
    auto lights = meterLights(meterRect({20, 60}, true), tenLights(1.0));
    ASSERT_EQ(lights.size(), 10u);
    std::vector<std::size_t> bands;
    for (const auto& light : lights) {
        bands.push_back(light.band);
    }
    // Light i reaches up to (i + 1) / 10. Light 6 ends at 0.7 and light 8 at 0.9, and a top equal
    // to a limit still belongs to the lower band, hence seven, two and one.
    EXPECT_THAT(bands, ::testing::ElementsAre(0, 0, 0, 0, 0, 0, 0, 1, 1, 2));
    EXPECT_EQ(lights[0].rect, (Rect{1, 37, 18, 5})) << "light 0 lies farthest from the top";
    EXPECT_EQ(lights[9].rect, (Rect{1, 1, 18, 5}));
}

TEST(GeometryTest, LevelLightIntensities) {
    struct Case {
        double level;
        double peak;
        bool variable;
        std::vector<double> intensities;
    };
    // At 0.55 light 5 covers 0.5 to 0.6 and is half reached, so it shows 0.5, or full strength
    // when intensities may not vary. At 0.2 light 2 just begins and stays dark. A peak lights its
    // one light fully whatever the level, and a peak of 1.5 is held at the last light.
    const std::vector<Case> cases{
        {0.55, 0, true, {1, 1, 1, 1, 1, 0.5, 0, 0, 0, 0}},
        {0.55, 0, false, {1, 1, 1, 1, 1, 1, 0, 0, 0, 0}},
        {0.0, 0, true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0.0, 0.95, true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {0.2, 1.5, true, {1, 1, 0, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        LevelMeterInput input = tenLights(c.level);
        input.peakLevel = c.peak;
        input.variableLightIntensity = c.variable;
        auto lights = meterLights(meterRect({20, 60}, true), input);
        for (std::size_t i = 0; i < lights.size(); ++i) {
            EXPECT_NEAR(lights[i].intensity, c.intensities[i], 1e-9)
                << "level " << c.level << " peak " << c.peak << " light " << i;
        }
    }
    // A peak of 0 has no light, given as -1. 0.95 falls into light 9, and 1.0 would give 10 but is
    // held at 9, the last index.
    EXPECT_EQ(peakLight(10, 0), -1);
    EXPECT_EQ(peakLight(10, 0.95), 9);
    EXPECT_EQ(peakLight(10, 1.0), 9);
}

TEST(GeometryTest, HorizontalMeterRunsAlongItsWidth) {
    // The sides are swapped, so the length of a horizontal meter also lies in the height of the
    // rectangle that is laid out.
    EXPECT_EQ(meterRect({60, 20}, false), (Rect{0, 0, 20, 60}));
}

TEST(GeometryTest, BarFillsEachBandUpToTheLevelFromTheStartEdge) {
    LevelMeterInput input = tenLights(0.95);
    // With no lights the meter is one continuous bar. On a length of 100 the bands take 0 to 70,
    // 70 to 90 and 90 to 95, where the level of 0.95 cuts the last one short.
    input.numLights = 0;
    auto bar = meterBar(Rect{0, 0, 20, 100}, input);
    ASSERT_EQ(bar.size(), 3u);
    EXPECT_EQ(bar[0].band, 0u);
    EXPECT_NEAR(bar[0].rect.y, 0, 1e-9);
    EXPECT_NEAR(bar[0].rect.height, 70, 1e-9);
    EXPECT_NEAR(bar[1].rect.y, 70, 1e-9);
    EXPECT_NEAR(bar[1].rect.height, 20, 1e-9);
    EXPECT_NEAR(bar[2].rect.y, 90, 1e-9);
    EXPECT_NEAR(bar[2].rect.height, 5, 1e-9);

    input.level = 0.5;
    auto low = meterBar(Rect{0, 0, 20, 100}, input);
    // A level of 0.5 ends inside the first band, and the bands above it yield no empty rectangles.
    ASSERT_EQ(low.size(), 1u);
    EXPECT_NEAR(low[0].rect.height, 50, 1e-9);
}

// Rows 10, 30 and 20 high, 2 apart: tops 0, 12, 44; the stack ends at 66. A point in the
// spacing under a row belongs to that row, as a click there selects it.
TEST(GeometryTest, RowStackFindsRowsByPointAndRange) {
    RowStack stack;
    stack.setSpacing(2);
    stack.assign({10, 30, 20});
    EXPECT_EQ(stack.top(1), 12);
    EXPECT_EQ(stack.top(2), 44);
    // The spacing is also counted after the last row: 44 + 20 + 2 = 66.
    EXPECT_EQ(stack.totalHeight(), 66);

    struct Case {
        double y;
        std::size_t row;
    };
    // The answer 3, the number of rows, means no row and is given both at the end of the stack and
    // above its start.
    for (const auto& [y, row] : std::vector<Case>{
             {0, 0}, {9.5, 0}, {11, 0}, {12, 1}, {43.9, 1}, {44, 2}, {65, 2}, {66, 3}, {-1, 3}}) {
        EXPECT_EQ(stack.rowAt(y), row) << "y " << y;
    }

    struct Range {
        double from, to;
        std::pair<std::size_t, std::size_t> rows;
    };
    // Ranges include their start and exclude their end, and rows come back as the first and one
    // past the last. Up to 12 leaves out row 1, which starts there, while 12.5 takes it in. A
    // start of 11 lies in the spacing under row 0 and so includes it, and an empty range gives no
    // rows.
    for (const auto& [from, to, rows] : std::vector<Range>{{0, 12, {0, 1}},
                                                           {0, 12.5, {0, 2}},
                                                           {11, 45, {0, 3}},
                                                           {-50, 5, {0, 1}},
                                                           {20, 20, {0, 0}},
                                                           {66, 90, {3, 3}}}) {
        EXPECT_EQ(stack.rowsIn(from, to), rows) << "[" << from << ", " << to << ")";
    }
}

// The tops are summed again lazily: each change must reach every row below it, whether
// or not the rows between were asked for in the meantime.
TEST(GeometryTest, RowStackChangesMoveTheRowsBelowThem) {
    struct Case {
        std::string name;
        std::function<void(RowStack&)> change;
        // One entry more than there are rows after the change, because the last is the end of the
        // stack.
        std::vector<double> tops;
    };
    const std::vector<Case> cases{
        {"a row grows", [](RowStack& s) { s.setHeight(1, 25); }, {0, 10, 35, 45}},
        {"rows come in",
         [](RowStack& s) {
             s.insert(1, std::vector<double>{5, 5});
         },
         {0, 10, 15, 20, 30, 40}},
        {"rows go", [](RowStack& s) { s.erase(0, 2); }, {0, 10}},
        {"an erase past the end stops there", [](RowStack& s) { s.erase(2, 9); }, {0, 10, 20}},
        {"spacing", [](RowStack& s) { s.setSpacing(1); }, {0, 11, 22, 33}},
    };
    // Every case starts from three rows of 10 without spacing, with tops 0, 10, 20 and an end at
    // 30. Growing row 1 to 25, for example, leaves its own top at 10 and moves the next to 35 and
    // the end to 45.
    for (const auto& [name, change, tops] : cases) {
        SCOPED_TRACE(name);
        RowStack stack;
        stack.assign({10, 10, 10});
        // Asking for the total fills in all the sums, so a change that failed to discard the ones
        // below it would show old tops.
        ASSERT_EQ(stack.totalHeight(), 30) << "every top summed before the change";
        change(stack);
        std::vector<double> actual;
        // Goes up to size() itself, since top() one past the last row gives the end of the stack.
        for (std::size_t row = 0; row <= stack.size(); ++row) {
            actual.push_back(stack.top(row));
        }
        EXPECT_EQ(actual, tops);
    }
}

}  // namespace
