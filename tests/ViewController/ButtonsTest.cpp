/*
 * Draws the coloured button into images and compares single pixels, together with the colours,
 * borders and opacity it reports, to pin its looks and its answers to hover, press and click. The
 * fixture makes one 160 by 32 button inside a window that stays hidden until a test calls
 * showWindow(). Hover is mostly driven by enter and leave events sent straight to the button, so
 * it does not depend on where the real pointer is. Tests of timed effects set their durations with
 * setUiSettings() before the look is applied and then run the event loop until the effect has come
 * or gone.
 */
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Resources/Resources.h"
#include "ViewController/Theme/ThemeColors.h"
#include "tests/ViewController/support/UiTest.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

using ombrel::testing::kClear;
using ombrel::testing::kWhite;
using ombrel::testing::nearColor;
using ombrel::testing::pixelAt;
using ombrel::testing::renderWidget;
using ombrel::testing::TestWindow;
using ombrel::testing::UiTest;

// Whether some pixel of `area` shows `colour`.
bool shows(const QImage& image, const QRect& area, const QColor& colour) {
    // QRect::bottom() and right() are the last row and column inside the area, hence <=. QRect(40,
    // 6, 80, 20) is searched over x 40 to 119 and y 6 to 25.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // One close pixel is enough: smoothed glyph edges blend with the fill, and which
            // pixels are solid depends on the font.
            if (nearColor(image.pixelColor(x, y), colour, 6)) {
                return true;
            }
        }
    }
    return false;
}

void enter(QWidget& widget) {
    QPointF inside(widget.width() / 2.0, widget.height() / 2.0);
    QEnterEvent event(inside, inside, widget.mapToGlobal(inside));
    // sendEvent() delivers before it returns, so the hover look can be checked on the next line,
    // and it does not take ownership, so the event may live on the stack.
    QCoreApplication::sendEvent(&widget, &event);
}

void leave(QWidget& widget) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &event);
}

class ButtonsTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        window_ = std::make_unique<TestWindow>();
        // The window owns the button as its Qt parent, so the plain pointer is never deleted here
        // and is not valid once the window is gone.
        button_ = new NSButtonColor(QRect(10, 10, 160, 32), window_.get());
        button_->setStringValue("Log in");
    }
    void TearDown() override {
        // The window and its button are destroyed before the base fixture is taken down.
        window_.reset();
        UiTest::TearDown();
    }

    NSButtonColor& button() { return *button_; }
    // Waits until the window is really on screen. The assertion leaves this helper only, so the
    // calling test would go on after a failure.
    void showWindow() {
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

  private:
    std::unique_ptr<TestWindow> window_;
    NSButtonColor* button_ = nullptr;
};

// Each look: the fill away from the title, the title's colour, and the border.
TEST_F(ButtonsTest, EveryLookHasItsFillTitleAndBorder) {
    struct Case {
        const char* name;
        std::function<void(NSButtonColor&)> apply;
        QColor fill;
        QColor title;
        std::optional<QColor> edge;  // none: no border
    };
    const QColor grey = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
    const std::vector<Case> cases{
        {"select", [](NSButtonColor& b) { b.select(); }, QColor(139, 163, 77), kWhite, {}},
        {"unselect", [](NSButtonColor& b) { b.unselect(); }, kWhite, ombrelMediumGreyColor(),
         ombrelLightGreyColor()},
        {"desactive", [](NSButtonColor& b) { b.desactive(); }, kWhite, ombrelLightGreyColor(),
         ombrelLightGreyColor()},
        {"clearBackground",
         [](NSButtonColor& b) { b.clearBackground(); },
         kClear,
         ombrelGreenColor(),
         {}},
        {"setOrange", [](NSButtonColor& b) { b.setOrange(); }, ombrelOrangeColor(), kWhite, {}},
        {"setRed", [](NSButtonColor& b) { b.setRed(); }, ombrelRedColor(), kWhite, {}},
        {"setGrey", [](NSButtonColor& b) { b.setGrey(); }, grey, kWhite, {}},
        {"setGreen", [](NSButtonColor& b) { b.setGreen(); }, kClear, ombrelGreenColor(), {}},
        {"setTabBar",
         [](NSButtonColor& b) { b.setTabBar(); },
         kClear,
         ombrelDefaultTextColor(),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.apply(button());
        // The title's colour is checked twice, as the button reports it and as it is painted,
        // since a tab shows that the two can differ.
        EXPECT_EQ(button().titleColor(), c.title);
        QImage image = renderWidget(button());
        // The point (6, 16) is at half height and left of the title area, which starts at x 40, so
        // only the fill is seen there.
        EXPECT_COLOR_NEAR(pixelAt(image, 6, 16), c.fill);
        EXPECT_TRUE(shows(image, QRect(40, 6, 80, 20), c.title)) << "the title in its colour";
        if (c.edge) {
            EXPECT_COLOR_NEAR(pixelAt(image, 0, 16), *c.edge);
        } else {
            // Without a border the outermost column must show the same colour as the fill.
            EXPECT_COLOR_NEAR(pixelAt(image, 0, 16), c.fill);
        }
        // Each case starts from the selected look, so one look cannot pass on what the previous
        // one left behind.
        button().select();
    }
}

TEST_F(ButtonsTest, TabsDrawThemselves) {
    button().setTab();
    button().select();
    // The button is 32 high, so its last rows are 30 and 31. A selected tab has its orange line on
    // both, and an unselected one is plain light grey down to the edge.
    QImage selected = renderWidget(button());
    EXPECT_COLOR_NEAR(pixelAt(selected, 6, 10), kWhite);
    EXPECT_COLOR_NEAR(pixelAt(selected, 80, 31), ombrelDarkOrangeColor());
    EXPECT_COLOR_NEAR(pixelAt(selected, 80, 30), ombrelDarkOrangeColor());
    EXPECT_TRUE(shows(selected, QRect(40, 3, 80, 20), ombrelDefaultTextColor()));

    button().unselect();
    QImage unselected = renderWidget(button());
    EXPECT_COLOR_NEAR(pixelAt(unselected, 6, 10), ombrelLightGreyColor());
    EXPECT_COLOR_NEAR(pixelAt(unselected, 80, 31), ombrelLightGreyColor());

    // A tab's hover colour is painted over: the title stays in the default text colour.
    enter(button());
    EXPECT_EQ(button().titleColor(), ombrelMediumGreyColor());
    EXPECT_TRUE(shows(renderWidget(button()), QRect(40, 3, 80, 20), ombrelDefaultTextColor()));
    leave(button());
    // Leaving gives the tab dark grey as its title colour, not the medium grey reported during the
    // hover.
    EXPECT_EQ(button().titleColor(), ombrelDarkGreyColor());
}

TEST_F(ButtonsTest, ATabsBorderShowsOnThreeSides) {
    button().setTab();
    button().select();
    button().setBorder(1, ombrelMediumGreyColor());
    QImage image = renderWidget(button());
    EXPECT_COLOR_NEAR(pixelAt(image, 0, 10), ombrelMediumGreyColor());
    // Column 159 is the last of the 160. The left, right and top edges take the border colour,
    // while the bottom row keeps the tab's own line.
    EXPECT_COLOR_NEAR(pixelAt(image, 159, 10), ombrelMediumGreyColor());
    EXPECT_COLOR_NEAR(pixelAt(image, 80, 0), ombrelMediumGreyColor());
    EXPECT_COLOR_NEAR(pixelAt(image, 80, 31), ombrelDarkOrangeColor()) << "no bottom border";
}

TEST_F(ButtonsTest, HoverShowsABorderOnFilledButtonsAndTheFullOpacity) {
    showWindow();
    button().unselect();
    // This opacity applies while the pointer is away. Hovering raises it to 1.0, and leaving
    // brings 0.5 back.
    button().setNormalStateAlpha(0.5);
    enter(button());
    EXPECT_EQ(button().shownBorderWidth(), 1);
    EXPECT_COLOR_NEAR(pixelAt(renderWidget(button()), 0, 16), QColor(170, 170, 170));
    EXPECT_EQ(button().alpha(), 1.0);
    leave(button());
    EXPECT_EQ(button().alpha(), 0.5);
    EXPECT_EQ(button().titleColor(), ombrelMediumGreyColor()) << "the kept colour again";

    // The hover border depends on the fill: the same enter event that gave the white button a
    // border of 1 gives the clear one none.
    button().clearBackground();
    enter(button());
    EXPECT_EQ(button().shownBorderWidth(), 0) << "a clear button gets no hover border";
}

TEST_F(ButtonsTest, TabBarHoverBorderGrowsInAndGoesAtOnce) {
    ombrel::ui::UiSettings slow;
    // Long enough for the check right after enter() to catch the border while it is still thinner
    // than 1.
    slow.tabBarBorderAnimation = std::chrono::milliseconds(400);
    setUiSettings(slow);
    showWindow();
    button().setTabBar();
    enter(button());
    EXPECT_LT(button().shownBorderWidth(), 1) << "it grows in";
    EXPECT_TRUE(processEventsUntil([&] { return button().shownBorderWidth() == 1; }));
    EXPECT_EQ(button().borderWidth(), 0) << "the stored width stays";
    // A restarted animation would drop the width below 1 again, so a width that is still 1 shows
    // that the move was not taken for a new entry.
    QTest::mouseMove(&button(), QPoint(30, 10));
    EXPECT_EQ(button().shownBorderWidth(), 1) << "moving inside does not start it again";
    leave(button());
    EXPECT_EQ(button().shownBorderWidth(), 0) << "and goes at once";
}

TEST_F(ButtonsTest, InProgressFreezesTheHoverLooksUntilItEnds) {
    showWindow();
    // Copies of a QIcon share one cache key, so comparing keys tells which of the two images the
    // button shows.
    QIcon normal(ombrel::ui::imageNamed("disclosure_close"));
    QIcon rollover(ombrel::ui::imageNamed("disclosure_open"));
    button().setIcon(normal);
    button().setRollOverWith(rollover);
    button().setInProgress(true);
    EXPECT_EQ(button().shownBorderWidth(), 1.5);
    EXPECT_EQ(button().borderColor(), ombrelYellowColor());
    // Read after progress has begun, so the comparison below shows that hovering changes nothing
    // from that point on.
    QColor title = button().titleColor();
    enter(button());
    EXPECT_EQ(button().icon().cacheKey(), normal.cacheKey()) << "the image stays";
    EXPECT_EQ(button().titleColor(), title);
    leave(button());
    EXPECT_EQ(button().borderColor(), ombrelYellowColor());

    // Ending progress removes the yellow border and leaves the button in its selected look.
    button().setInProgress(false);
    EXPECT_FALSE(button().isInProgress());
    EXPECT_EQ(button().shownBorderWidth(), 0);
    EXPECT_TRUE(button().isSelected());
    enter(button());
    EXPECT_EQ(button().icon().cacheKey(), rollover.cacheKey()) << "hover works again";
}

TEST_F(ButtonsTest, ATabBarButtonFlashesWhenPressed) {
    ombrel::ui::UiSettings slow;
    slow.animationDurationScale = 1;
    // The hover border appears without animation, so the flash is the one timed effect in this
    // test.
    slow.tabBarBorderAnimation = std::chrono::milliseconds(0);
    // The flash stays for 300 ms before it fades, which leaves time to draw the button while it is
    // still visible.
    slow.pressFlashReturnDelay = std::chrono::milliseconds(300);
    setUiSettings(slow);
    showWindow();
    button().setTabBar();
    QTest::mouseClick(&button(), Qt::LeftButton, {}, QPoint(20, 16));
    // White at 77 of 255, about 30 % opacity. A tab bar button is otherwise clear, so the wait
    // below ends when the alpha at this point is 0 again.
    EXPECT_COLOR_NEAR(pixelAt(renderWidget(button()), 6, 16), QColor(255, 255, 255, 77));
    EXPECT_TRUE(
        processEventsUntil([&] { return pixelAt(renderWidget(button()), 6, 16).alpha() == 0; }));
}

TEST_F(ButtonsTest, ADeactivatedButtonIgnoresClicksAndKeepsItsKeptColour) {
    showWindow();
    QSignalSpy clicks(&button(), &QAbstractButton::clicked);
    button().unselect();
    button().desactive();
    // Three ways to press the button are tried while it is deactivated: the mouse, a click from
    // code, and the space bar with focus.
    QTest::mouseClick(&button(), Qt::LeftButton);
    button().performClick();
    button().setFocus();
    QTest::keyClick(&button(), Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 0);
    // The image is thrown away; the button is painted because its cursor is checked after a paint,
    // here and at the end of the test.
    renderWidget(button());
    EXPECT_NE(button().cursor().shape(), Qt::PointingHandCursor);

    // The kept colour comes from unselect(). Deactivating paints the title light grey without
    // storing that, so setting a new title brings the medium grey back.
    EXPECT_EQ(button().savedColor(), ombrelMediumGreyColor());
    button().setStringValue("Sign up");
    EXPECT_EQ(button().titleColor(), ombrelMediumGreyColor()) << "not the light grey of desactive";

    button().select();
    QTest::mouseClick(&button(), Qt::LeftButton);
    button().performClick();
    // One mouse click and one click from code; the three refused attempts add nothing later.
    EXPECT_EQ(clicks.count(), 2);
    renderWidget(button());
    EXPECT_EQ(button().cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(ButtonsTest, PuttingTheButtonIntoAViewBringsTheSelectedLookBack) {
    button().setOrange();
    EXPECT_FALSE(button().isSelected());
    TestWindow other;
    // The new window now owns the button and deletes it at the end of the test. Qt has taken it
    // off the first window's children, so it is not deleted twice.
    button().setParent(&other);
    EXPECT_TRUE(button().isSelected());
    EXPECT_EQ(button().cellBackgroundColor(), ombrelPrimaryActionButtonColor());
}

TEST_F(ButtonsTest, AButtonMadeWithoutAViewHasAWhiteTitleAndNoLook) {
    NSButtonColor loose;
    EXPECT_EQ(loose.titleColor(), kWhite);
    // No look has been applied yet, so there is no colour to go back to.
    EXPECT_FALSE(loose.savedColor().has_value());
    EXPECT_EQ(loose.normalStateAlpha(), 1.0);
    EXPECT_FALSE(loose.isSelected());
    loose.show();
    EXPECT_TRUE(loose.isSelected()) << "shown alone, it is set up as when put into a view";
}

TEST_F(ButtonsTest, TheUnderlineStaysWhenTheTitleIsColouredAgain) {
    showWindow();
    button().clearBackground();
    button().setUnderline();
    button().setNormalStateAlpha(1);
    // Entering and leaving colours the title again, which must not cost it the underline.
    enter(button());
    leave(button());
    EXPECT_TRUE(button().isUnderlined());
}

TEST_F(ButtonsTest, SelectButtonShowsTheLinkLookOnceLoaded) {
    TestWindow window;
    // Declared after the window, so it is destroyed first. In the other order the window would try
    // to delete a child that lives on the stack.
    NSButtonSelect select(&window);
    EXPECT_EQ(select.savedColor(), ombrelPrimaryActionButtonColor());
    // An alpha of 0 is the clear background of the link look.
    EXPECT_EQ(select.cellBackgroundColor()->alpha(), 0);
}

}  // namespace
