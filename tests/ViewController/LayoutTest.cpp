/*
 * Builds small widget trees in a window, ties them together through the NSUITools helpers and
 * compares frames once the pending events have run; a last test walks such a tree with
 * disableSubViews() and enableSubViews(). Setting a constraint is one step and seeing its effect
 * another, so frames are read after settle(), while a window already shown needs processEvents()
 * alone after a change. Refusals show as a null or empty result, or as text in log().
 */
#include "ViewController/Controls/MyBox.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Layout/ConstraintLayout.h"
#include "ViewController/Layout/DisableSubsAdditions.h"
#include "ViewController/Layout/NSUITools.h"
#include "tests/ViewController/support/UiTest.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using ombrel::testing::TestWindow;
using ombrel::testing::UiTest;

class LayoutTest : public UiTest {
  protected:
    // Lets the layouts run, as the window system would before the next drawing.
    void settle(QWidget& window) {
        window.show();
        processEvents();
    }
};

// The child starts at (5, 5, 20, 20), so a frame that fills the area can come from the pins alone.
// Frames are in the parent's coordinates: the area stands at (10, 10) in the window, yet the
// child's origin has to be (0, 0).
TEST_F(LayoutTest, PinnedEdgesFollowEveryResizeOfTheSuperview) {
    TestWindow window(QSize(300, 200));
    auto* area = new QWidget(&window);
    area->setGeometry(10, 10, 200, 100);
    auto* screen = new QWidget(area);
    screen->setGeometry(5, 5, 20, 20);

    LayoutConstraints pins = NSUITools::autoEdgeView(screen, area);
    // Fatal when it fails, because pins[0] and pins[3] are read next. The order of the list counts
    // as well: left comes first and bottom last.
    ASSERT_EQ(pins.size(), 4u);
    EXPECT_EQ(pins[0]->firstAttribute, LayoutAttribute::Left);
    EXPECT_EQ(pins[3]->firstAttribute, LayoutAttribute::Bottom);
    EXPECT_EQ(pins[0]->installedOn, area);
    settle(window);
    EXPECT_EQ(screen->geometry(), QRect(0, 0, 200, 100));

    area->resize(260, 150);
    processEvents();
    EXPECT_EQ(screen->geometry(), QRect(0, 0, 260, 150));

    // The area shrinks after the pins are gone. A pin left behind would pull the view down to 100
    // by 100 with it.
    NSUITools::removeConstraints(pins);
    area->resize(100, 100);
    processEvents();
    EXPECT_EQ(screen->geometry(), QRect(0, 0, 260, 150)) << "the view keeps its last frame";
}

TEST_F(LayoutTest, MarginsOfAVisualFormatAndCentring) {
    TestWindow window(QSize(300, 200));
    auto* content = new QWidget(&window);
    content->setGeometry(0, 0, 300, 200);
    auto* main = new QWidget(content);
    // Nothing constrains this view vertically, so its y of 0 and its height of 50 have to come
    // through both layouts unchanged while the margins take over x and width: 300 - 20 = 280,
    // later 400 - 20 = 380.
    main->setGeometry(0, 0, 50, 50);
    LayoutConstraints margins =
        NSUITools::addConstraintsWithVisualFormat("H:|-10-[_mainView]-10-|", {{"_mainView", main}});
    EXPECT_EQ(margins.size(), 2u);
    auto* popup = new QWidget(content);
    // Centring moves the popup and leaves its size: (300 - 80) / 2 = 110 and (200 - 40) / 2 = 80,
    // then 160 and 130 in the larger content.
    popup->resize(80, 40);
    EXPECT_EQ(NSUITools::autoCenterView(popup, content).size(), 2u);
    settle(window);
    EXPECT_EQ(main->geometry(), QRect(10, 0, 280, 50));
    EXPECT_EQ(popup->geometry(), QRect(110, 80, 80, 40));

    content->resize(400, 300);
    processEvents();
    EXPECT_EQ(main->geometry(), QRect(10, 0, 380, 50));
    EXPECT_EQ(popup->geometry(), QRect(160, 130, 80, 40));

    // The map has no entry for b. The answer is an empty list and a line in the log.
    EXPECT_TRUE(NSUITools::addConstraintsWithVisualFormat("H:[a]-[b]", {{"a", main}}).empty());
    EXPECT_TRUE(log().contains("Visual format not understood"));
}

TEST_F(LayoutTest, EdgeConstantsWidthsAndRelativeViews) {
    TestWindow window(QSize(300, 200));
    auto* bar = new QWidget(&window);
    auto* tab = new QWidget(&window);
    // The constant is added to the window's edge with y growing downwards, so an inset from the
    // right has to be negative: 300 - 40 = 260.
    NSUITools::addEdgeConstraint(LayoutAttribute::Top, &window, bar, 20);
    NSUITools::addEdgeConstraint(LayoutAttribute::Left, &window, bar);
    NSUITools::addEdgeConstraint(LayoutAttribute::Right, &window, bar, -40);
    ASSERT_NE(NSUITools::addConstraint(LayoutAttribute::Height, bar, 30), nullptr);
    // Between siblings the tab's attribute equals the bar's plus the constant: its top is 20 + 30
    // + 5 = 55, its width 260 - 100 = 160. Where one attribute is named, it is used for both
    // views.
    NSUITools::addConstraint(LayoutAttribute::Top, tab, bar, LayoutAttribute::Bottom, 5);
    NSUITools::addConstraint(LayoutAttribute::Left, tab, bar, 0);
    NSUITools::addConstraint(LayoutAttribute::Width, tab, bar, -100);
    NSUITools::addConstraint(LayoutAttribute::Height, tab, 25);
    settle(window);
    EXPECT_EQ(bar->geometry(), QRect(0, 20, 260, 30));
    EXPECT_EQ(tab->geometry(), QRect(0, 55, 160, 25));
    EXPECT_EQ(NSUITools::addConstraint(LayoutAttribute::Left, bar, 3), nullptr)
        << "a position needs a second view";
}

TEST_F(LayoutTest, AHeightCutToZeroStaysZeroAndTheViewBelowMovesUp) {
    TestWindow window(QSize(300, 200));
    auto* header = new QWidget(&window);
    // A label held inside the header by a constraint, so that the header has content which would
    // want some height.
    auto* title = new QLabel("Title", header);
    NSUITools::addEdgeConstraint(LayoutAttribute::Top, header, title, 8);
    auto* content = new QWidget(&window);
    NSUITools::addEdgeConstraint(LayoutAttribute::Top, &window, header);
    NSUITools::addConstraint(LayoutAttribute::Height, header, 60);
    NSUITools::addConstraint(LayoutAttribute::Top, content, header, LayoutAttribute::Bottom, 0);
    settle(window);
    ASSERT_EQ(content->y(), 60);

    // The fixed height on the widget has to win over the constraint of 60. The content's top hangs
    // on the header's bottom and so goes from 60 to 0.
    header->setFixedHeight(0);
    window.layout()->invalidate();
    processEvents();
    EXPECT_EQ(header->height(), 0) << "not the height its title would want";
    EXPECT_EQ(content->y(), 0);
}

TEST_F(LayoutTest, AbsentViewsMakeNothingAndStrangersAreInstalledNowhere) {
    TestWindow window;
    auto* view = new QWidget(&window);
    view->setGeometry(4, 4, 30, 30);
    EXPECT_EQ(NSUITools::addEdgeConstraint(LayoutAttribute::Left, nullptr, view), nullptr);
    EXPECT_EQ(NSUITools::addEdgeConstraint(LayoutAttribute::Left, &window, nullptr), nullptr);
    EXPECT_TRUE(NSUITools::autoEdgeView(view, nullptr).empty());
    EXPECT_EQ(window.layout(), nullptr) << "nothing was set up for the view";

    TestWindow stranger;
    // Two separate windows have no common ancestor on which the constraint could be installed. The
    // caller still gets an object, but its installedOn is null and the view's frame stays as it
    // was.
    auto constraint = NSUITools::addConstraint(LayoutAttribute::Left, view, &stranger, 0);
    ASSERT_NE(constraint, nullptr);
    EXPECT_EQ(constraint->installedOn, nullptr);
    settle(window);
    EXPECT_EQ(view->geometry(), QRect(4, 4, 30, 30));
}

TEST_F(LayoutTest, AParentWithAQtLayoutOfItsOwnIsLeftAlone) {
    TestWindow window;
    // Given the window as its parent, the column becomes the window's layout at once. A widget
    // holds one layout at a time, so pinning the view must not put another in its place.
    auto* column = new QVBoxLayout(&window);
    auto* view = new QWidget(&window);
    column->addWidget(view);
    NSUITools::autoEdgeView(view, &window);
    EXPECT_EQ(window.layout(), column);
    EXPECT_TRUE(log().contains("has a layout of its own"));
}

TEST_F(LayoutTest, DisablingSubviewsReachesEveryControlBelowAndEnablingFreesThemAll) {
    TestWindow window;
    auto* plain = new QWidget(&window);
    auto* nested = new QPushButton("Nested", plain);
    auto* coloured = new NSViewColor(&window);
    auto* inColoured = new QLineEdit(coloured);
    auto* box = new MyBox(&window);
    auto* inBox = new QCheckBox("In box", box);
    auto* alreadyOff = new QPushButton("Off before", &window);
    // Switched off by hand to show that no earlier state is remembered: enableSubViews() turns it
    // on with the rest.
    alreadyOff->setEnabled(false);

    // Qt greys out the children of a disabled widget by itself. Here plain and coloured stay
    // enabled as widgets, so nested and inColoured can be off only because the walk went down to
    // them.
    disableSubViews(window);
    EXPECT_FALSE(nested->isEnabled()) << "through a plain view";
    EXPECT_FALSE(coloured->enabled()) << "a coloured view takes its own flag";
    EXPECT_TRUE(coloured->QWidget::isEnabled());
    EXPECT_FALSE(inColoured->isEnabled());
    EXPECT_FALSE(box->enabled());
    EXPECT_FALSE(inBox->isEnabled());
    EXPECT_TRUE(plain->QWidget::isEnabled()) << "a plain view answers nothing";

    enableSubViews(window);
    EXPECT_TRUE(nested->isEnabled());
    EXPECT_TRUE(coloured->enabled());
    EXPECT_TRUE(inColoured->isEnabled());
    EXPECT_TRUE(box->enabled());
    EXPECT_TRUE(inBox->isEnabled());
    EXPECT_TRUE(alreadyOff->isEnabled()) << "every control, also one disabled before";
}

}  // namespace
