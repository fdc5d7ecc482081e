/*
 * Renders a level meter into an image and compares single pixels with the expected colours, both
 * for separate lights and for a continuous bar, upright and lying. A test sets levels and colours
 * first and renders afterwards, since the image is a snapshot that later setters don't touch. The
 * colour constants and lightCentre() hold what the meter is expected to draw and where.
 */
#include "ViewController/Controls/LevelMeter.h"
#include "tests/ViewController/support/UiTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ombrel::testing::kWhite;
using ombrel::testing::pixelAt;
using ombrel::testing::renderWidget;
using ombrel::testing::UiTest;

class LevelMeterTest : public UiTest {};

const QColor kGreen(137, 162, 74);
const QColor kYellow(249, 201, 19);
const QColor kRed(190, 32, 37);
// Half the channel plus half of 255: red is (137 + 255) / 2 = 196.
const QColor kHalfGreen(196, 208, 164);  // green at alpha 0.5 over the white background

// The middle of light i of ten, in the meter's own space: across, along.
QPoint lightCentre(int light, bool vertical) {
    // Lights are 4 units apart and light 0 is the farthest from the origin: 4 * 10 - 1 = 39, then
    // 35, down to 3 for light 9. Across, 10 is the middle of a meter 20 wide.
    int along = 4 * (10 - light) - 1;
    return vertical ? QPoint(10, along) : QPoint(along, 10);
}

// One rendering and the colours expected of it. The vector is indexed by light number without a
// check, so it has to hold ten.
struct MeterCase {
    const char* name;
    double level;
    double peak;
    bool variable;
    std::vector<QColor> lights;  // light 0 first
};

TEST_F(LevelMeterTest, TenLightsShowTheirBandsIntensitiesAndPeakInBothOrientations) {
    // A light stands for a tenth of the range. Level 0.55 fills lights 0 to 4 and half of light 5,
    // which shows at half strength or, without variable intensity, fully lit. A peak lights one
    // light at full strength: 0.95 falls in light 9, and 1.5, beyond the range, ends up there too.
    const std::vector<MeterCase> cases{
        {"full",
         1.0,
         0,
         true,
         {kGreen, kGreen, kGreen, kGreen, kGreen, kGreen, kGreen, kYellow, kYellow, kRed}},
        {"0.55",
         0.55,
         0,
         true,
         {kGreen, kGreen, kGreen, kGreen, kGreen, kHalfGreen, kWhite, kWhite, kWhite, kWhite}},
        {"0.55 without variable intensity",
         0.55,
         0,
         false,
         {kGreen, kGreen, kGreen, kGreen, kGreen, kGreen, kWhite, kWhite, kWhite, kWhite}},
        {"silent",
         0,
         0,
         true,
         {kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite}},
        {"peak 0.95",
         0,
         0.95,
         true,
         {kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kRed}},
        {"peak 1.5",
         0,
         1.5,
         true,
         {kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kRed}},
    };
    for (bool vertical : {true, false}) {
        for (const MeterCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (vertical ? ", vertical" : ", horizontal"));
            LevelMeter meter(vertical ? QRect(0, 0, 20, 60) : QRect(0, 0, 60, 20), nullptr);
            EXPECT_EQ(meter.isVertical(), vertical);
            meter.setNumLights(10);
            meter.setLevel(c.level);
            meter.setPeakLevel(c.peak);
            meter.setVariableLightIntensity(c.variable);
            QImage image = renderWidget(meter);
            for (int light = 0; light < 10; ++light) {
                QPoint at = lightCentre(light, vertical);
                EXPECT_COLOR_NEAR(pixelAt(image, at.x(), at.y()), c.lights[light])
                    << "light " << light;
            }
        }
    }
}

TEST_F(LevelMeterTest, LightsHaveAWhiteOutlineOnARoundedWhiteBackground) {
    LevelMeter meter(QRect(0, 0, 20, 60), nullptr);
    meter.setNumLights(10);
    meter.setLevel(1.0);
    QImage image = renderWidget(meter);
    EXPECT_COLOR_NEAR(pixelAt(image, 1, 38), kWhite) << "the outline of light 0";
    // An alpha of 0 marks a pixel nothing was painted on, which comparing with white could not
    // tell from the background.
    EXPECT_EQ(pixelAt(image, 0, 39).alpha(), 0) << "one unit in from the long edges";
    EXPECT_COLOR_NEAR(pixelAt(image, 5, 39), kGreen);

    // With background, border and level gone, nothing may cover (10, 39), the middle of light 0,
    // which is green when lit.
    meter.setBgColor(std::nullopt);
    meter.setBorderColor(std::nullopt);
    meter.setLevel(0);
    EXPECT_EQ(pixelAt(renderWidget(meter), 10, 39).alpha(), 0) << "nothing to draw";
}

TEST_F(LevelMeterTest, BarFillsItsBandsFromTheStartEdge) {
    for (bool vertical : {true, false}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        // No number of lights is set, which leaves a continuous bar, and unlike the lights it
        // grows from the origin. At 100 units long a unit is one percent: the fill ends at 95, and
        // the samples keep some distance from it and from the colour changes, where pixels may be
        // blended.
        LevelMeter meter(vertical ? QRect(0, 0, 20, 100) : QRect(0, 0, 100, 20), nullptr);
        meter.setLevel(0.95);
        QImage image = renderWidget(meter);
        auto at = [&](int along) {
            return vertical ? pixelAt(image, 10, along) : pixelAt(image, along, 10);
        };
        EXPECT_COLOR_NEAR(at(2), kGreen);
        EXPECT_COLOR_NEAR(at(68), kGreen);
        EXPECT_COLOR_NEAR(at(72), kYellow);
        EXPECT_COLOR_NEAR(at(88), kYellow);
        EXPECT_COLOR_NEAR(at(92), kRed);
        EXPECT_COLOR_NEAR(at(97), kWhite) << "beyond the level, the background";
    }
}

TEST_F(LevelMeterTest, OrientationComesFromTheFrameUnlessSet) {
    LevelMeter tall(QRect(0, 0, 20, 60), nullptr);
    LevelMeter wide(QRect(0, 0, 60, 20), nullptr);
    EXPECT_TRUE(tall.isVertical());
    EXPECT_FALSE(wide.isVertical());
    EXPECT_EQ(tall.numColorThresholds(), 3u);
    EXPECT_EQ(tall.colorThresholds().size(), 3u);
    EXPECT_TRUE(tall.variableLightIntensity());
    // An explicit orientation wins over the 60 by 20 frame, which by itself makes the meter
    // horizontal.
    wide.setVertical(true);
    EXPECT_TRUE(wide.isVertical());
}

}  // namespace
