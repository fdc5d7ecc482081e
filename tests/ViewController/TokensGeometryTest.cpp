/*
 * Checks the arithmetic that places contact tokens, with plain numbers and no widgets. Text widths
 * go in together with the content's width and the picker's height; frames and a content height
 * come out. Since y grows upwards, the first row has the largest y.
 */
#include "ViewController/Geometry/TokensGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace ombrel::ui::geometry;

// Every token is its text's width plus 20 wide and 25 high; the frames are bottom-up.
struct FlowCase {
    std::string what;
    std::vector<float> textWidths;
    double contentWidth;
    double pickerHeight;
    std::vector<Rect> frames;
    double contentHeight;
};

TEST(TokensGeometryTest, TokensFlowIntoRowsTwentyEightApartWithTheFirstOnTop) {
    // Widths 30.5 and 40.25 give tokens of 50.5 and 60.25. The first right edge, 50.5, drops to
    // 50, so x is -0.5; the next, 50 + 60.25 = 110.25, drops to 110, so x is 49.75. In a picker 60
    // high the top row sits at 60 - 28 = 32.
    const FlowCase cases[] = {
        {"no token: one row's height", {}, 200, 20, {}, 28},
        {"no token in a higher picker", {}, 200, 40, {}, 40},
        {"one row: each right edge on the whole point below it",
         {30.5F, 40.25F},
         200,
         20,
         {{-0.5, 0, 50.5, 25}, {49.75, 0, 60.25, 25}},
         28},
        {"a token that would reach the width starts the next row",
         {100, 100, 30},
         200,
         20,
         {{0, 28, 120, 25}, {0, 0, 120, 25}, {120, 0, 50, 25}},
         56},
        {"a first token as wide as the content leaves the first row empty",
         {180},
         200,
         20,
         {{0, 0, 200, 25}},
         56},
        {"a picker higher than the rows keeps the first row on top",
         {10},
         200,
         60,
         {{0, 32, 30, 25}},
         60},
    };
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TokenFlow flow = tokenFlow(c.textWidths, c.contentWidth, c.pickerHeight);
        EXPECT_EQ(flow.contentHeight, c.contentHeight);
        ASSERT_EQ(flow.frames.size(), c.frames.size());
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            EXPECT_EQ(flow.frames[i], c.frames[i]) << "token " << i;
            EXPECT_EQ(flow.frames[i].maxX(), std::floor(flow.frames[i].maxX())) << "token " << i;
        }
    }
}

TEST(TokensGeometryTest, TheRemoveButtonSitsOnTheRightEndOfTheTokensLabel) {
    // The button ends at 43 + 18 = 61, inside the token's 50 + 20 = 70.
    const ContactTokenFrames frames = contactTokenFrames(50);
    EXPECT_EQ(frames.label, (Rect{3, 0, 60, 24}));
    EXPECT_EQ(frames.deleteButton, (Rect{43, 2, 18, 18}));
    EXPECT_LT(frames.deleteButton.maxX(), frames.token.width);
    EXPECT_EQ(frames.token, (Size{70, 25}));
}

}  // namespace
