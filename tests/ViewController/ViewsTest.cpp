/*
 * Renders small widgets to images and compares single pixels, or sends them events and counts what
 * comes out. A view tested alone is built on the stack without a parent. Where stacking, event
 * passing or visibility matters, it is created with new under a parent, which then owns and
 * deletes it. Sample points are picked by geometry, so changing a size here means working out its
 * points again.
 */
#include "ViewController/Controls/CustomBadge.h"
#include "ViewController/Controls/MyViewEvents.h"
#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Controls/NSViewLine.h"
#include "ViewController/Theme/ThemeColors.h"
#include "tests/ViewController/support/UiTest.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using ombrel::testing::kClear;
using ombrel::testing::kWhite;
using ombrel::testing::pixelAt;
using ombrel::testing::renderWidget;
using ombrel::testing::TestWindow;
using ombrel::testing::UiTest;

class ViewsTest : public UiTest {};

TEST_F(ViewsTest, ViewColourFillsWithItsColourOrWhiteAndAClearOneDrawsNothing) {
    struct Case {
        const char* name;
        std::function<void(NSViewColor&)> apply;
        QColor centre;
    };
    // The last two cases check that earlier state is handled rightly: an invalid QColor after red
    // brings white back, while switching the fade off brings back the red set before it.
    const std::vector<Case> cases{
        {"never set", [](NSViewColor&) {}, kWhite},
        {"green", [](NSViewColor& v) { v.changeColor(ombrelGreenColor()); }, ombrelGreenColor()},
        {"clear", [](NSViewColor& v) { v.changeColor(Qt::transparent); }, kClear},
        {"none again",
         [](NSViewColor& v) {
             v.changeColor(ombrelRedColor());
             v.changeColor(QColor());
         },
         kWhite},
        {"fade off again",
         [](NSViewColor& v) {
             v.changeColor(ombrelRedColor());
             v.gradient(true);
             v.gradient(false);
         },
         ombrelRedColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view for each case keeps one case's colour or fade from leaking into the next. The
        // sampled point (20, 10) is the middle of the 40 by 20 view.
        NSViewColor view(QRect(0, 0, 40, 20), nullptr);
        c.apply(view);
        EXPECT_COLOR_NEAR(pixelAt(renderWidget(view), 20, 10), c.centre);
    }
}

TEST_F(ViewsTest, FadeRunsFromTransparentOnTheLeftToWhiteOnTheRightAndHidesTheFill) {
    NSViewColor view(QRect(0, 0, 200, 20), nullptr);
    view.changeColor(ombrelGreenColor());
    view.gradient(true);
    QImage image = renderWidget(view);
    // Alpha grows with x over the 200 units of width: near 0 at x = 0, near 255 at x = 199, and
    // about 255 * 100 / 200 = 128 half way.
    EXPECT_LT(pixelAt(image, 0, 10).alpha(), 8);
    EXPECT_GT(pixelAt(image, 199, 10).alpha(), 247);
    EXPECT_NEAR(pixelAt(image, 100, 10).alpha(), 128, 8);
    for (int x : {0, 100, 199}) {
        QColor shown = pixelAt(image, x, 10);
        // A pixel with alpha 0 carries no usable colour, so it is skipped. For the others the
        // colour is rebuilt from its three channels, which makes it opaque and compares the tint
        // alone. Green left from the fill would show up here.
        if (shown.alpha() > 0) {
            EXPECT_COLOR_NEAR(QColor(shown.red(), shown.green(), shown.blue()), kWhite);
        }
    }
}

TEST_F(ViewsTest, CornerRadiusMakesTheViewLayerBackedAndRoundsItsFill) {
    NSViewColor square(QRect(0, 0, 40, 40), nullptr);
    EXPECT_FALSE(square.isLayerBacked());
    // Even a radius of 0 turns the layer on, so it is the call that counts and not the value.
    square.setCornerRadius(0);
    EXPECT_TRUE(square.isLayerBacked());
    EXPECT_TRUE(square.clipsToBounds());

    NSViewColor round(QRect(0, 0, 40, 40), nullptr);
    round.changeColor(ombrelGreenColor());
    round.setCornerRadius(10);
    QImage image = renderWidget(round);
    // The corner arc has its centre at (10, 10), about 13 units from the middle of this pixel and
    // so beyond the radius of 10.
    EXPECT_EQ(pixelAt(image, 0, 0).alpha(), 0);
    EXPECT_COLOR_NEAR(pixelAt(image, 20, 20), ombrelGreenColor());
}

TEST_F(ViewsTest, BorderIsDrawnAboveTheChildren) {
    TestWindow window(QSize(60, 60));
    auto* view = new NSViewColor(QRect(10, 10, 40, 40), &window);
    view->setBorder(2, ombrelDarkOrangeColor());
    // The child covers the whole view, so the border can be seen only if it is painted after the
    // child. Window point (11, 30) is x = 1 in the view, within the border's width of 2, and (30,
    // 30) is the view's middle.
    auto* child = new NSViewColor(QRect(0, 0, 40, 40), view);
    child->changeColor(ombrelGreenColor());
    QImage image = renderWidget(window);
    EXPECT_COLOR_NEAR(pixelAt(image, 11, 30), ombrelDarkOrangeColor());
    EXPECT_COLOR_NEAR(pixelAt(image, 30, 30), ombrelGreenColor());
}

TEST_F(ViewsTest, LinesAreDarkGreyInCodeAndLightGreyFromAnInterfaceFile) {
    NSViewLine inCode(QRect(0, 0, 50, 1), nullptr);
    NSViewLine loaded;
    EXPECT_EQ(inCode.myColor(), ombrelDarkGreyColor());
    EXPECT_EQ(loaded.myColor(), ombrelLightGreyColor());
    EXPECT_TRUE(inCode.isLayerBacked());
    EXPECT_EQ(inCode.cornerRadius(), 0);
}

TEST_F(ViewsTest, ViewColourFlagsAreTheOwnersAndLeaveTheChildrenAlone) {
    NSViewColor view;
    EXPECT_TRUE(view.enabled());
    EXPECT_EQ(view.viewID(), 0);
    auto* child = new QLabel(&view);
    // Qt's own disabling spreads to child widgets. The label staying enabled shows that this call
    // changes just the view's flag.
    view.setEnabled(false);
    view.setViewID(7);
    EXPECT_FALSE(view.enabled());
    EXPECT_EQ(view.viewID(), 7);
    EXPECT_TRUE(child->isEnabled());
}

// A parent that counts the presses that reach it.
class CountingParent : public QWidget {
  public:
    int presses = 0;

  protected:
    // Qt offers a mouse press that a child ignores to its parent, so this count rises when the
    // child lets one through.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// Sends one event of each kind in the order a real pointer would cause them. The move stands
// between press and release so that it happens with the button held, as a drag.
void sendAllFive(QWidget& view) {
    QPointF inside(5, 5);
    QEnterEvent enter(inside, inside, view.mapToGlobal(inside));
    QCoreApplication::sendEvent(&view, &enter);
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(&view, QPoint(8, 8));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(8, 8));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);
}

TEST_F(ViewsTest, EventsViewHandsOnOnlyWhatItsDelegateTakesAndPassesNothingUp) {
    CountingParent parent;
    parent.resize(100, 100);
    auto* view = new MyViewEvents(QRect(0, 0, 50, 50), &parent);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));

    int downs = 0;
    // The other four callbacks stay unset, so this round also checks that the view copes with
    // events its delegate has no handler for.
    auto onlyDown = std::make_shared<MyViewEventsDelegate>();
    onlyDown->mouseDown = [&](QMouseEvent&) { ++downs; };
    view->setDelegate(onlyDown);
    sendAllFive(*view);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(parent.presses, 0) << "the view passes nothing to its parent";

    std::vector<std::string> seen;
    auto all = std::make_shared<MyViewEventsDelegate>();
    all->mouseEntered = [&](QEnterEvent&) { seen.push_back("entered"); };
    all->mouseExited = [&](QEvent&) { seen.push_back("exited"); };
    all->mouseDown = [&](QMouseEvent&) { seen.push_back("down"); };
    all->mouseDragged = [&](QMouseEvent&) { seen.push_back("dragged"); };
    all->mouseUp = [&](QMouseEvent&) { seen.push_back("up"); };
    view->setDelegate(all);
    sendAllFive(*view);
    // Comparing the whole list checks the order and also that each callback ran exactly once.
    EXPECT_EQ(seen, (std::vector<std::string>{"entered", "down", "dragged", "up", "exited"}));

    // A null delegate is allowed. The parent's count covers all three rounds, so it must still be
    // 0 here.
    view->setDelegate(nullptr);
    sendAllFive(*view);
    EXPECT_EQ(parent.presses, 0);
    EXPECT_EQ(renderWidget(*view).pixelColor(10, 10).alpha(), 0) << "the view is clear";
}

TEST_F(ViewsTest, BadgeIsRoundedByHalfItsHeight) {
    CustomBadge square(QRect(0, 0, 20, 20), nullptr);
    CustomBadge pill(QRect(0, 0, 30, 20), nullptr);
    // Only the height matters: 20 / 2 = 10 for both badges, though one is 30 wide.
    EXPECT_EQ(square.cornerRadius(), 10);
    EXPECT_EQ(pill.cornerRadius(), 10);
    EXPECT_EQ(pixelAt(renderWidget(square), 1, 1).alpha(), 0);
    EXPECT_EQ(square.valueBadge()->geometry(), QRect(0, 2, 20, 20));
}

TEST_F(ViewsTest, BadgeHidesAtZeroOrLessAndShowsItsNumber) {
    TestWindow window;
    auto* badge = new CustomBadge(QRect(10, 10, 20, 20), &window);
    window.show();
    EXPECT_EQ(badge->currentNumber(), -1);

    // The number starts at -1, so 0 counts as a change and hides the badge.
    badge->setNumber(0);
    EXPECT_TRUE(badge->isHidden());
    EXPECT_EQ(badge->valueBadge()->text(), "0");
    // Showing the badge by hand makes the next call telling: if the repeated 0 were handled again,
    // the badge would be hidden once more.
    badge->show();
    badge->setNumber(0);
    EXPECT_FALSE(badge->isHidden()) << "the same number again changes nothing";

    badge->setNumber(3);
    // isVisible is true only when the parents are shown too, which is why the window is shown at
    // the start.
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->valueBadge()->text(), "3");
    badge->setNumber(-4);
    EXPECT_TRUE(badge->isHidden());
}

TEST_F(ViewsTest, BadgeTypeChoosesItsColour) {
    struct Case {
        std::optional<int> type;
        QColor fill;
    };
    // A badge whose type was never set is dark orange, unlike one set to 0, which is red. Types 1
    // and 4 have their own colours, and the other values tried here give red.
    const std::vector<Case> cases{{std::nullopt, ombrelDarkOrangeColor()},
                                  {1, ombrelGreenColor()},
                                  {4, ombrelOrangeColor()},
                                  {2, ombrelRedColor()},
                                  {3, ombrelRedColor()},
                                  {7, ombrelRedColor()},
                                  {0, ombrelRedColor()}};
    for (const Case& c : cases) {
        CustomBadge badge(QRect(0, 0, 20, 20), nullptr);
        if (c.type) {
            badge.setType(*c.type);
            EXPECT_EQ(badge.type(), *c.type);
        }
        badge.setNumber(5);
        // At half height, x = 4 is well inside the round fill and clear of the badge's middle. An
        // unset type is printed as -1.
        EXPECT_COLOR_NEAR(pixelAt(renderWidget(badge), 4, 10), c.fill)
            << "type " << c.type.value_or(-1);
    }
}

}  // namespace
