/*
 * Draws the custom check box and radio cells and reads single pixels to pin their frame, mark, dot
 * and title colour. The two state tests go through all six combinations of on, off or mixed with
 * enabled or disabled, using a new cell for each. The other two check that a larger cell does not
 * move the circle, and that a click far from the drawing still reaches the cell, for which a real
 * window is shown.
 */
#include "ViewController/Controls/CustomButtonCells.h"
#include "ViewController/Theme/ThemeColors.h"
#include "tests/ViewController/support/UiTest.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

using ombrel::testing::pixelAt;
using ombrel::testing::renderWidget;
using ombrel::testing::TestWindow;
using ombrel::testing::UiTest;

class CellsTest : public UiTest {};

// One set of states for both cells, which take them differently: the check box as a
// Qt::CheckState, the radio cell as a checked flag and a separate mixed flag.
enum class State { On, Off, Mixed };

const char* nameOf(State state) {
    switch (state) {
        case State::On:
            return "on";
        case State::Off:
            return "off";
        case State::Mixed:
            return "mixed";
    }
    // Reached only by a value outside the enum; it gives the function a result on every path.
    return "";
}

// The frame at (2, 9), the inside at (12, 12), a point on the check mark's first
// stroke, between (5, 6) and (9, 11), and the check's tip outside the box.
TEST_F(CellsTest, CheckboxFrameAndMarkByStateAndEnabling) {
    for (bool enabled : {true, false}) {
        for (State state : {State::On, State::Off, State::Mixed}) {
            SCOPED_TRACE(std::string(nameOf(state)) + (enabled ? " enabled" : " disabled"));
            CustomCheckboxCell cell;
            cell.resize(18, 18);
            cell.setCheckState(state == State::On      ? Qt::Checked
                               : state == State::Mixed ? Qt::PartiallyChecked
                                                       : Qt::Unchecked);
            cell.setEnabled(enabled);
            QImage image = renderWidget(cell);
            EXPECT_COLOR_NEAR(pixelAt(image, 2, 9),
                              enabled ? ombrelMediumGreyColor() : ombrelLightGreyColor());
            EXPECT_EQ(pixelAt(image, 12, 12).alpha(), 0) << "the inside shows what is beneath";
            // Mixed uses the same mark as on, so the state decides whether there is a mark and
            // enabling decides its green.
            QColor mark = enabled ? ombrelGreenColor() : ombrelDisabledGreenColor();
            if (state == State::Off) {
                EXPECT_EQ(pixelAt(image, 7, 8).alpha(), 0);
            } else {
                EXPECT_RGB_NEAR(pixelAt(image, 7, 8), mark);
                // The box ends at 16 in both directions' far side and starts at 2, so the point
                // (17, 1) lies right of it and above it, where the mark's last stroke ends.
                EXPECT_GT(pixelAt(image, 17, 1).alpha(), 0) << "the mark reaches beyond the box";
            }
        }
    }
}

TEST_F(CellsTest, RadioCircleAndDotByStateAndEnabling) {
    for (bool enabled : {true, false}) {
        for (State state : {State::On, State::Off, State::Mixed}) {
            SCOPED_TRACE(std::string(nameOf(state)) + (enabled ? " enabled" : " disabled"));
            CustomRadioCell cell;
            // Exclusivity is turned off so that the state comes from the calls below alone.
            cell.setAutoExclusive(false);
            cell.resize(16, 16);
            cell.setChecked(state == State::On);
            cell.setMixed(state == State::Mixed);
            cell.setEnabled(enabled);
            QImage image = renderWidget(cell);
            QColor frame = enabled ? ombrelMediumGreyColor() : ombrelLightGreyColor();
            EXPECT_RGB_NEAR(pixelAt(image, 8, 1), frame);
            // The ring between circle and dot stays transparent, so the dot is not a filled
            // circle.
            EXPECT_EQ(pixelAt(image, 3, 8).alpha(), 0);
            if (state == State::On) {
                EXPECT_COLOR_NEAR(pixelAt(image, 8, 8),
                                  enabled ? ombrelGreenColor() : ombrelDisabledGreenColor());
            } else {
                EXPECT_EQ(pixelAt(image, 8, 8).alpha(), 0) << "no dot for off or mixed";
            }
        }
    }
}

TEST_F(CellsTest, RadioCircleIsAtTheSamePlaceWhateverTheSize) {
    // The circle keeps its place at the top left. Centred in the 120 by 40 cell it would lie
    // around (60, 20), and both points read below would miss it.
    for (QSize size : {QSize(16, 16), QSize(120, 40), QSize(200, 18)}) {
        CustomRadioCell cell;
        cell.resize(size);
        cell.setChecked(true);
        QImage image = renderWidget(cell);
        EXPECT_RGB_NEAR(pixelAt(image, 8, 1), ombrelMediumGreyColor());
        EXPECT_COLOR_NEAR(pixelAt(image, 8, 8), ombrelGreenColor());
    }
}

TEST_F(CellsTest, ClickingAnywhereOnTheCellTogglesItAndEndsTheMixedState) {
    TestWindow window;
    auto* box = new CustomCheckboxCell("Remember me", &window);
    box->setGeometry(10, 10, 200, 18);
    auto* radio = new CustomRadioCell("Direct", &window);
    radio->setGeometry(10, 40, 200, 18);
    radio->setMixed(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // x 150 is far to the right of the box, which shows that the whole 200 wide cell takes the
    // click.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(150, 9));
    EXPECT_TRUE(box->isChecked());
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(150, 9));
    EXPECT_TRUE(radio->isChecked());
    EXPECT_FALSE(radio->isMixed());

    box->setTextColor(ombrelRedColor());
    EXPECT_TRUE([&] {
        QImage image = renderWidget(*box);
        // The search starts at x 22, beyond the box and its mark, so a red pixel found here
        // belongs to the title. The first match ends it.
        for (int x = 22; x < 120; ++x) {
            for (int y = 0; y < 18; ++y) {
                if (ombrel::testing::nearColor(image.pixelColor(x, y), ombrelRedColor(), 8)) {
                    return true;
                }
            }
        }
        return false;
    }()) << "the title in its colour";
}

}  // namespace
