/*
 * Puts windows, boxes, scroll areas, tables and outlines on screen and checks their flags, the
 * clicks they let through and the pixels they paint. Tests that click or look at focus first make
 * their window active, because both depend on the window system. The table and the outline get
 * their rows from small data sources defined here and shared with the test. The outline tests
 * start from one common state, with the first group open and its second name selected.
 */
#include "ViewController/App/MyWindow.h"
#include "ViewController/Controls/CustomButtonCells.h"
#include "ViewController/Controls/MyBox.h"
#include "ViewController/Controls/MyClipView.h"
#include "ViewController/Controls/MyOutlineView.h"
#include "ViewController/Controls/MyTableView.h"
#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Theme/ThemeColors.h"
#include "tests/ViewController/support/UiTest.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using ombrel::testing::pixelAt;
using ombrel::testing::renderWidget;
using ombrel::testing::TestWindow;
using ombrel::testing::UiTest;

class WindowClassesTest : public UiTest {
  protected:
    // Activation arrives through the event loop, so it has to be waited for. ASSERT_TRUE needs a
    // function that returns void, and on failure it leaves this helper only, not the test that
    // called it.
    void showActive(QWidget& window) {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

// A click at a point of the window, found by the window system's hit-testing.
void clickAt(QWidget& window, QWidget& target) {
    // The click goes to the native window, so the target's centre must be given in window
    // coordinates. The target has to lie inside the window, and the window must have been shown,
    // or it has no handle yet.
    QPoint at = target.mapTo(&window, target.rect().center());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
}

TEST_F(WindowClassesTest, TheStyleMaskGivesTheFramesPartsAndZeroABorderlessTranslucentWindow) {
    struct StyleCase {
        unsigned mask;
        Qt::WindowFlags present;
        Qt::WindowFlags absent;
        bool translucent;
    };
    const Qt::WindowFlags frame = Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                  Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    // One window runs through these masks in turn, so each step also checks that parts of the
    // previous frame are gone: the title added by the second mask must replace the frameless flag
    // of the first, and translucency must end with it.
    const StyleCase cases[] = {
        {MyWindow::kBorderless, Qt::FramelessWindowHint, frame, true},
        {MyWindow::kTitled | MyWindow::kClosable, Qt::WindowTitleHint | Qt::WindowCloseButtonHint,
         Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint,
         false},
        {MyWindow::kMainWindowStyleMask, frame, Qt::FramelessWindowHint, false},
    };
    MyWindow window;
    EXPECT_EQ(window.styleMask(), MyWindow::kMainWindowStyleMask) << "whatever it is asked";
    EXPECT_EQ(window.windowFlags() & frame, frame);
    EXPECT_FALSE(window.testAttribute(Qt::WA_TranslucentBackground));
    window.resize(200, 120);
    // Qt hides a window when its flags are changed. Showing it before the loop lets each case
    // check that setStyleMask brings it back.
    window.show();
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.mask);
        window.setStyleMask(c.mask);
        EXPECT_EQ(window.styleMask(), c.mask);
        EXPECT_EQ(window.windowFlags() & c.present, c.present);
        EXPECT_EQ(window.windowFlags() & c.absent, Qt::WindowFlags());
        EXPECT_EQ(window.testAttribute(Qt::WA_TranslucentBackground), c.translucent);
        EXPECT_TRUE(window.isVisible()) << "shown again in its new frame";
        // The handle is fetched anew in each case, since a change of flags can replace the native
        // window. The alpha channel is checked there too, because the widget attribute alone does
        // not give the native surface one.
        ASSERT_NE(window.windowHandle(), nullptr);
        EXPECT_EQ(window.windowHandle()->requestedFormat().hasAlpha(), c.translucent);
    }
    EXPECT_TRUE(window.isZoomEnabled());
}

TEST_F(WindowClassesTest, BoxIgnoresClicksUntilItIsEnabled) {
    TestWindow window;
    auto* box = new MyBox(&window);
    box->setGeometry(10, 10, 300, 150);
    auto* check = new CustomCheckboxCell("Use a proxy", box);
    check->setGeometry(10, 20, 200, 20);
    auto* field = new QLineEdit(box);
    field->setGeometry(10, 60, 200, 24);
    auto* label = new QLabel("Host", box);
    label->setGeometry(10, 100, 100, 20);
    // The controls are added before the window is shown. Children added to a visible parent would
    // stay hidden until shown themselves.
    showActive(window);

    EXPECT_FALSE(box->enabled());
    clickAt(window, *check);
    EXPECT_FALSE(check->isChecked()) << "a box never enabled takes no click";

    // The same click at the same place now gets through, so the box's state alone made the
    // difference.
    box->setEnabled(true);
    clickAt(window, *check);
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(field->palette().color(QPalette::Text), ombrelDefaultTextColor());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), ombrelDefaultTextColor());

    box->setEnabled(false);
    // Unlike the flag of NSViewColor, disabling a box reaches its children: the controls are
    // disabled and the texts turn grey.
    EXPECT_FALSE(check->isEnabled());
    EXPECT_FALSE(field->isEnabled());
    EXPECT_EQ(field->palette().color(QPalette::Text), ombrelLightGreyColor());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), ombrelLightGreyColor());
    clickAt(window, *check);
    // The check box was ticked before, so a click that got through would have cleared it.
    EXPECT_TRUE(check->isChecked());
}

TEST_F(WindowClassesTest, ClipViewShowsALightGreyBorderOverItsContent) {
    // Both constructors must give the same border, so each is tried with the same content.
    for (bool inCode : {true, false}) {
        SCOPED_TRACE(inCode ? "made in code" : "from an interface file");
        QScrollArea scroll;
        scroll.setFrameShape(QFrame::NoFrame);
        // The viewport is set before the content, because setWidget places the content in the
        // viewport the scroll area has at that moment. The scroll area takes ownership of both.
        scroll.setViewport(inCode ? new MyClipView(QRect(0, 0, 100, 100), nullptr)
                                  : new MyClipView());
        // At 300 by 300 the content is larger than the viewport and reaches under its edges. Light
        // grey at x = 0 or y = 0 must therefore have been painted over it.
        auto* content = new NSViewColor(QRect(0, 0, 300, 300), nullptr);
        content->changeColor(ombrelDarkGreyColor());
        scroll.setWidget(content);
        scroll.resize(100, 100);
        scroll.show();
        QImage image = renderWidget(*scroll.viewport());
        EXPECT_COLOR_NEAR(pixelAt(image, 0, 40), ombrelLightGreyColor());
        EXPECT_COLOR_NEAR(pixelAt(image, 40, 0), ombrelLightGreyColor());
        EXPECT_COLOR_NEAR(pixelAt(image, 40, 40), ombrelDarkGreyColor());
    }
}

// Eight rows without views of their own.
class EightRows final : public TableViewDataSource {
  public:
    int numberOfRowsInTableView(TableView&) override { return 8; }
    QWidget* tableViewViewForRow(TableView&, int) override { return nullptr; }
};

TEST_F(WindowClassesTest, TableRowsLieOnAlternatingBands) {
    auto rows = std::make_shared<EightRows>();
    MyTableView table;
    table.setDataSource(rows);
    // Bands repeat every 20 + 2 = 22 units and start at 0, 22 and 44. So y = 10, 30 and 54 fall in
    // the first, second and third band: beige, white, beige.
    table.setUniformRowHeight(20);
    table.setVerticalIntercellSpacing(2);
    table.resize(200, 180);
    table.show();
    QWidget& viewport = *table.viewport();

    QImage whole = renderWidget(viewport);
    EXPECT_COLOR_NEAR(pixelAt(whole, 150, 10), ombrelBeigeColor());
    EXPECT_COLOR_NEAR(pixelAt(whole, 150, 30), ombrelWhiteColor());
    EXPECT_COLOR_NEAR(pixelAt(whole, 150, 54), ombrelBeigeColor());

    // A redraw of the area from y = 50 on starts with the band at 44: beige.
    QImage part(viewport.size(), QImage::Format_ARGB32);
    part.fill(Qt::transparent);
    // The target offset equals the top of the region, so a y in the image is the same y in the
    // viewport. The band at 66 makes y = 70 white; if bands were counted from the top of the
    // redrawn area, the first would run from 50 to 71 and y = 70 would be beige.
    viewport.render(&part, QPoint(0, 50), QRegion(0, 50, 200, 30));
    EXPECT_COLOR_NEAR(pixelAt(part, 150, 50), ombrelBeigeColor());
    EXPECT_COLOR_NEAR(pixelAt(part, 150, 70), ombrelWhiteColor());

    table.setBackgroundColor(ombrelRedColor());
    EXPECT_COLOR_NEAR(pixelAt(renderWidget(viewport), 150, 10), ombrelRedColor())
        << "a background that is not clear hides the bands";
}

// Two groups of names, each name a row of its own: Colleagues (Ada, Grace) and Family
// (Alan).
class Groups final : public MyOutlineViewDataSource {
  public:
    // Names are held by shared pointer so that each is an item of its own, and a test can pass the
    // same pointer back to ask for its row.
    struct Group {
        QString name;
        std::vector<std::shared_ptr<const QString>> names;
    };

    int outlineViewNumberOfChildrenOfItem(MyOutlineView&, const OutlineItem& item) override {
        if (item.isRoot()) {
            return static_cast<int>(groups.size());
        }
        // An item that is not a group gives null here, so a name has no children.
        auto group = item.as<Group>();
        return group ? static_cast<int>(group->names.size()) : 0;
    }
    OutlineItem outlineViewChildOfItem(MyOutlineView&, int index,
                                       const OutlineItem& item) override {
        if (item.isRoot()) {
            return groups[static_cast<std::size_t>(index)];
        }
        // There is no null check, because this relies on being asked only for children that were
        // counted: a name reports 0, so just groups get here.
        return item.as<Group>()->names[static_cast<std::size_t>(index)];
    }
    bool outlineViewIsItemExpandable(MyOutlineView&, const OutlineItem& item) override {
        return item.as<Group>() != nullptr;
    }
    QWidget* outlineViewViewForItem(MyOutlineView&, const OutlineItem& item) override {
        auto group = item.as<Group>();
        // A name must be asked for as const QString, the type it is stored with.
        return new QLabel(group ? group->name : *item.as<const QString>());
    }

    std::vector<std::shared_ptr<Group>> groups{
        std::make_shared<Group>(Group{
            "Colleagues",
            {std::make_shared<const QString>("Ada"), std::make_shared<const QString>("Grace")}}),
        std::make_shared<Group>(Group{"Family", {std::make_shared<const QString>("Alan")}})};
};

class OutlineTest : public WindowClassesTest {
  protected:
    // The order matters: the outline needs its data source before a group can be expanded, and
    // Grace has a row only once her group is open. The rows are then Colleagues 0, Ada 1, Grace 2
    // and Family 3, so child_ becomes 2.
    void SetUp() override {
        WindowClassesTest::SetUp();
        outline_ = new MyOutlineView(&window_);
        outline_->setDataSource(groups_);
        outline_->setGeometry(10, 10, 240, 200);
        // Gives the window a second widget that can take the focus away from the outline.
        auto* other = new QLineEdit(&window_);
        other->setGeometry(10, 220, 100, 24);
        outline_->expandItem(groups_->groups[0]);
        child_ = outline_->rowForItem(groups_->groups[0]->names[1]);
        outline_->selectRowIndexes({child_}, false);
    }

    // The middle of the selected row, left of its text.
    QColor selectionMiddle() {
        QRect row = outline_->rectOfRow(child_);
        return pixelAt(renderWidget(*outline_->viewport()), 6, row.center().y());
    }

    TestWindow window_;
    std::shared_ptr<Groups> groups_ = std::make_shared<Groups>();
    MyOutlineView* outline_ = nullptr;
    int child_ = -1;
};

TEST_F(OutlineTest, SelectionIsBlueWhileTheOutlineHasTheFocusOfTheActiveWindowAndGreyElse) {
    showActive(window_);
    outline_->setFocus();
    // Focus changes are seen through events, so the test waits for the state before it reads any
    // pixel.
    ASSERT_TRUE(processEventsUntil([&] { return outline_->isActive(); }));
    QColor active = selectionMiddle();
    EXPECT_TRUE(ombrel::testing::nearColor(active, QColor(55, 114, 175), 14))
        << ombrel::testing::describe(active);

    window_.findChild<QLineEdit*>()->setFocus();
    ASSERT_TRUE(processEventsUntil([&] { return !outline_->isActive(); }));
    QColor inactive = selectionMiddle();
    EXPECT_TRUE(ombrel::testing::nearColor(inactive, QColor(170, 170, 170), 14))
        << ombrel::testing::describe(inactive);

    // Another window takes the keyboard: grey at the next drawing.
    outline_->setFocus();
    // The outline is made active again first. The grey that follows then comes from the window
    // losing the keyboard, and not from the line edit still having the focus.
    ASSERT_TRUE(processEventsUntil([&] { return outline_->isActive(); }));
    TestWindow other;
    showActive(other);
    EXPECT_FALSE(outline_->isActive());
    EXPECT_TRUE(ombrel::testing::nearColor(selectionMiddle(), QColor(170, 170, 170), 14));

    // The Family row was never selected and must show the plain base colour, which proves that the
    // grey belongs to the selection and not to every row.
    QRect unselected = outline_->rectOfRow(outline_->rowForItem(groups_->groups[1]));
    EXPECT_COLOR_NEAR(pixelAt(renderWidget(*outline_->viewport()), 6, unselected.center().y()),
                      outline_->palette().color(QPalette::Base));
}

// Of the 13-unit images, (6, 9) lies inside the open triangle (pointing down) and outside
// the closed one (pointing right), and (9, 6) the other way round.
TEST_F(OutlineTest, DisclosureShowsTheOpenImageForAnOpenItemAndTheClosedOneElse) {
    window_.show();
    // Finds the row and renders again on each call, since collapsing a group moves the rows below
    // it: Family goes from row 3 to row 1 once Colleagues is closed.
    auto isOpen = [&](const std::shared_ptr<Groups::Group>& group) {
        QRect row = outline_->rectOfRow(outline_->rowForItem(group));
        int indent = static_cast<int>(outline_->indentationPerLevel());
        // The image is centred in the first indentation step and in the row's height. With an
        // indent of 17 and a row 21 high, it would start at x = 2 and 4 below the row's top.
        QPoint image((indent - 13) / 2, row.top() + (row.height() - 13) / 2);
        QImage shown = renderWidget(*outline_->viewport());
        bool belowDark = pixelAt(shown, image.x() + 6, image.y() + 9).red() < 160;
        bool rightDark = pixelAt(shown, image.x() + 9, image.y() + 6).red() < 160;
        // Exactly one of the two points may be dark. With no triangle both would be light, and
        // belowDark alone would wrongly pass for a closed item.
        EXPECT_NE(belowDark, rightDark) << "one triangle or the other";
        return belowDark;
    };
    EXPECT_TRUE(isOpen(groups_->groups[0]));
    EXPECT_FALSE(isOpen(groups_->groups[1]));
    // Closing the group that was open shows that the image follows the item's state and is not
    // fixed when the row is first drawn.
    outline_->collapseItem(groups_->groups[0]);
    EXPECT_FALSE(isOpen(groups_->groups[0]));
}

}  // namespace
