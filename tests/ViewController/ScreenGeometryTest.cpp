// The arithmetic of the popups, the validating field, the tab bar and the select list.
#include "ViewController/Geometry/PopupGeometry.h"
#include "ViewController/Geometry/SelectListGeometry.h"
#include "ViewController/Geometry/TabsGeometry.h"
#include "ViewController/Geometry/TextFieldGeometry.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using namespace ombrel::ui::geometry;

TEST(ScreenGeometryTest, TabsShareTheBarFourApartUpTo150Each) {
    struct Case {
        double barWidth;
        std::size_t count;
        float width;
        std::vector<int> xs;
    };
    const Case cases[] = {
        {500, 4, 122, {1, 127, 253, 379}},
        {1000, 2, 150, {1, 155}},
        {300, 1, 150, {1}},
        {100, 3, 92.0F / 3, {1, 35, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.barWidth);
        EXPECT_FLOAT_EQ(tabWidth(c.barWidth, c.count), c.width);
        for (std::size_t i = 0; i < c.xs.size(); ++i) {
            EXPECT_EQ(tabX(i, tabWidth(c.barWidth, c.count)), c.xs[i]) << i;
        }
    }
    // Without tabs nothing is shared out, and nothing is divided by their number.
    EXPECT_EQ(tabWidth(500, 0), 0);
}

TEST(ScreenGeometryTest, SelectListSizesToItsWidestTextAndNeverShrinks) {
    SelectListSizing twenty = selectListSizing(0, std::vector<double>(20, 80.6));
    EXPECT_TRUE(twenty.resized);
    EXPECT_EQ(twenty.biggestWidth, 80);
    EXPECT_EQ(twenty.table, (Size{95, 480}));
    EXPECT_EQ(twenty.view, (Size{95, 400}));
    EXPECT_EQ(selectListWidth(twenty.biggestWidth), 95);

    SelectListSizing shorter = selectListSizing(twenty.biggestWidth, {10, 40});
    EXPECT_FALSE(shorter.resized);
    EXPECT_EQ(shorter.biggestWidth, 80);

    SelectListSizing wider = selectListSizing(80, {10, 120.9, 100});
    EXPECT_EQ(wider.biggestWidth, 120);
    EXPECT_EQ(wider.table, (Size{135, 72}));
    EXPECT_EQ(wider.view, (Size{135, 72}));
}

TEST(ScreenGeometryTest, InnerTextFieldLeavesItsMargins) {
    EXPECT_EQ(innerTextFieldFrame({300, 30}), (Rect{8, 2, 284, 25}));
}

TEST(ScreenGeometryTest, BubbleGoesRightOrUnderOrStaysInsideNearTheBottom) {
    struct Case {
        const char* name;
        Rect field;
        Size superview;
        double textHeight;
        Rect bubble;
    };
    const Case cases[] = {
        // 20 + 200 + 10 = 230, and 500 > 230 + 162: centred beside the field.
        {"right, centred", {20, 300, 200, 30}, {500, 600}, 34, {230, 287, 162, 56}},
        {"right, no message", {20, 300, 200, 30}, {500, 600}, 0, {230, 304, 162, 22}},
        // 392 is not more than 392: under the field, as wide as it.
        {"under", {20, 300, 200, 30}, {392, 600}, 18, {20, 258, 200, 40}},
        // Under, below the bottom edge: the Part moves it 230 right onto the field's
        // bottom edge, 230 narrower, which a wide field leaves positive.
        {"under, low, wide field", {20, 10, 400, 30}, {420, 600}, 18, {250, 10, 170, 40}},
        // The Part would give 162 - 230: the bubble rests on the bottom edge, beside.
        {"right, low", {20, 10, 200, 30}, {500, 600}, 34, {230, 0, 162, 56}},
        // Under a narrow field at the bottom: above the field instead.
        {"under, low, narrow field", {20, 10, 200, 30}, {300, 600}, 18, {20, 42, 200, 40}},
        // Above, but no higher than the superview's top edge.
        {"under, low, short superview", {20, 10, 200, 30}, {300, 70}, 18, {20, 30, 200, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rect bubble = bubbleFrame(c.field, c.superview, c.textHeight);
        EXPECT_EQ(bubble, c.bubble);
        EXPECT_GT(bubble.width, 0);
        EXPECT_GE(bubble.y, 0);
    }
    EXPECT_EQ(bubbleLayout({20, 300, 200, 30}, 500).textWidth, 126);
    EXPECT_EQ(bubbleLayout({20, 300, 200, 30}, 392).textWidth, 164);
}

TEST(ScreenGeometryTest, TabGoesToTheNearestFieldBelowTheFirstAmongEquals) {
    const Rect current{20, 200, 200, 30};
    EXPECT_EQ(
        nextFieldBelow(
            current,
            {{20, 250, 200, 30}, {20, 100, 200, 30}, {20, 150, 200, 30}, {300, 150, 200, 30}}),
        std::optional<std::size_t>(2));
    // Level with it or above: none, and Tab stays in the lowest field.
    EXPECT_EQ(nextFieldBelow(current, {{300, 200, 200, 30}, {20, 250, 200, 30}}), std::nullopt);
    EXPECT_EQ(nextFieldBelow(current, {}), std::nullopt);
}

TEST(ScreenGeometryTest, ContextualPanelClimbsToATallEnoughAncestorAndRisesBehindTheBar) {
    // The button's bar, 60 high, at the bottom of a 400-high page.
    const std::vector<Rect> chain{{0, 0, 420, 60}, {10, 0, 420, 400}, {0, 0, 800, 600}};
    auto climbed = contextualPanelPlacement(150, chain);
    ASSERT_TRUE(climbed);
    EXPECT_EQ(climbed->host, 1);
    EXPECT_EQ(climbed->child, std::optional<int>(0));
    EXPECT_EQ(climbed->frame, (Rect{5, 0, 430, 150}));
    EXPECT_EQ(climbed->start, (Point{5, -150}));
    EXPECT_EQ(climbed->end, (Point{5, 55}));  // 5 below the bar's top

    auto inPlace = contextualPanelPlacement(50, chain);
    ASSERT_TRUE(inPlace);
    EXPECT_EQ(inPlace->host, 0);
    EXPECT_FALSE(inPlace->child);
    EXPECT_EQ(inPlace->end, (Point{-5, -5}));
}

TEST(ScreenGeometryTest, ContextualPanelFailsAfterFiveClimbs) {
    // The superview and its next four ancestors are all too short; the fifth would do.
    std::vector<Rect> chain(5, Rect{0, 0, 100, 40});
    chain.push_back(Rect{0, 0, 800, 600});
    EXPECT_FALSE(contextualPanelPlacement(100, chain));
    chain[4] = Rect{0, 0, 800, 600};
    auto found = contextualPanelPlacement(100, chain);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->host, 4);
    // Ancestors that do not exist count as height 0.
    EXPECT_FALSE(contextualPanelPlacement(100, {{0, 0, 100, 40}}));
}

TEST(ScreenGeometryTest, WaitingPopupFramesItsPanelByFive) {
    EXPECT_EQ(popupWaitingRootSize({300, 130}), (Size{310, 140}));
}

}  // namespace
