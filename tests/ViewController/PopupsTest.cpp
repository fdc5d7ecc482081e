// The popups over a screen, the progress HUD and the contextual panel, offscreen.
#include "ViewController/Base/BaseViewController.h"
#include "ViewController/Controls/CustomActivityIndicator.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Popups/MyPopupOver.h"
#include "ViewController/Popups/MyProgressHUD.h"
#include "ViewController/Popups/NSPanelColor.h"
#include "ViewController/Popups/Popover.h"
#include "ViewController/Popups/PopupContextualViewColor.h"
#include "ViewController/Shell/PlatformViewController.h"
#include "ViewController/Shell/ViewEffects.h"
#include "ViewController/Theme/ThemeColors.h"
#include "core/startup/CoreRegistration.h"
#include "tests/ViewController/support/UiTest.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;
using ombrel::testing::renderWidget;
using ombrel::testing::UiTest;

// A screen with three buttons in its content area, one disabled on purpose.
class FormScreen : public BaseViewController {
  public:
    // Both buttons are children of contentView(), the part of the screen that popups blur and
    // whose controls they disable.
    FormScreen() {
        resize(600, 420);
        send = new QPushButton("Send", contentView());
        send->setGeometry(20, 20, 100, 30);
        disabledOnPurpose = new QPushButton("Delete", contentView());
        disabledOnPurpose->setGeometry(20, 60, 100, 30);
        disabledOnPurpose->setEnabled(false);
    }
    QPushButton* send = nullptr;
    QPushButton* disabledOnPurpose = nullptr;
};

// A page with a bar at its bottom edge and a button in the bar.
struct TestWindowWithBar : ombrel::testing::TestWindow {
    // The bar covers y 260 to 320 of a page 320 high, so it ends flush with the page's bottom
    // edge.
    TestWindowWithBar() : TestWindow(QSize(420, 320)) {
        bar = new QWidget(this);
        bar->setGeometry(0, 260, 420, 60);
        button = new QPushButton("Presence", bar);
        button->setGeometry(16, 14, 120, 32);
    }
    QWidget* bar = nullptr;
    QPushButton* button = nullptr;
};

class PopupsTest : public UiTest {
  protected:
    // The core is registered in the container before the screen is made from it, and the screen is
    // shown because the tests ask isVisible(), which is false for children of a hidden window.
    void SetUp() override {
        UiTest::SetUp();
        registerCore(container());
        screen = KTBaseViewController::make<FormScreen>(container());
        screen->show();
    }
    void TearDown() override {
        // The screen was made from the fixture's container, so it is released before the base
        // class tears down.
        screen.reset();
        UiTest::TearDown();
    }

    std::shared_ptr<FormScreen> screen;
};

// The view has to leave the screen inside the second display call, while the popup object itself
// may wait for the event loop to be deleted. QPointers follow both, since they turn null when
// their object dies.
TEST_F(PopupsTest, ASecondPopupReplacesTheFirstAtOnce) {
    screen->displayForTitle("First", "one");
    QPointer<MyPopupOver> first = screen->myPopupOver();
    QPointer<QWidget> firstView = first->view();
    screen->displayWaitingPopupForTitle("Reconnecting");
    // Gone at once, without waiting for a fade.
    EXPECT_TRUE(firstView.isNull() || !firstView->isVisible() || firstView->parent() == nullptr);
    processEvents();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(firstView.isNull());
    ASSERT_NE(screen->myPopupOver(), nullptr);
    EXPECT_EQ(screen->myPopupOver()->titleWaiting()->text(), "(Reconnecting)");
    // One popup stands in the screen.
    EXPECT_EQ(screen->findChildren<MyPopupOver*>().size(), 1u);
}

// hidePopup() must tell the two overlays apart: with no popup it returns quietly, and the HUD
// keeps both its object and its view.
TEST_F(PopupsTest, HidingWithoutAPopupDoesNothingAndLeavesTheHud) {
    screen->displayHUDWithText("Saved");
    QPointer<MyProgressHUD> hud = screen->myProgressHUD();
    screen->hidePopup();
    EXPECT_EQ(screen->myPopupOver(), nullptr);
    ASSERT_FALSE(hud.isNull());
    EXPECT_NE(hud->view(), nullptr);
}

// With one argument the title goes to the second line in parentheses under a fixed "Please wait";
// with two, the title takes the main line and the subtitle the parentheses. An empty title leaves
// the second line empty, not "()".
TEST_F(PopupsTest, TheWaitingPopupShowsItsLinesAndASpinner) {
    struct Case {
        const char* name;
        std::function<void(BaseViewController&)> show;
        QString mainLine;
        QString secondLine;
    };
    const Case cases[] = {
        {"reconnecting",
         [](BaseViewController& s) { s.displayWaitingPopupForTitle("Reconnecting"); },
         "Please wait", "(Reconnecting)"},
        {"empty", [](BaseViewController& s) { s.displayWaitingPopupForTitle(""); }, "Please wait",
         ""},
        {"title and subtitle",
         [](BaseViewController& s) { s.displayWaitingPopupForTitle("Signing in", "ada"); },
         "Signing in", "(ada)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show(*screen);
        // Fetched anew in each round, because every display call after the first replaces the
        // popup of the round before.
        MyPopupOver& popup = *screen->myPopupOver();
        EXPECT_EQ(popup.mainTitleWaiting()->text(), c.mainLine);
        EXPECT_EQ(popup.titleWaiting()->text(), c.secondLine);
        EXPECT_FALSE(popup.popupView()->isVisible());
        EXPECT_TRUE(popup.waitingView()->isVisible());
        ASSERT_NE(popup.activityIndicator(), nullptr);
        EXPECT_TRUE(popup.activityIndicator()->isAnimating());
        EXPECT_EQ(popup.activityIndicator()->parent(), popup.waitingView());
        // The root frames the waiting panel by five, centred in the screen.
        EXPECT_EQ(popup.view()->size(), popup.waitingView()->size() + QSize(10, 10));
        // The size is already right when the call returns; the position is compared after pending
        // events have run.
        processEvents();
        EXPECT_EQ(popup.view()->geometry().center(), screen->rect().center());
        EXPECT_EQ(popup.waitingView()->geometry().topLeft(), QPoint(5, 5));
    }
}

// Both popups use the message panel. The network error swaps the button for a spinner, as the user
// can only wait; the message popup has a button that closes it.
TEST_F(PopupsTest, TheNetworkErrorPopupHasASpinnerAndNoButtonTheMessagePopupItsButton) {
    screen->displayNetworkError();
    MyPopupOver* popup = screen->myPopupOver();
    EXPECT_EQ(popup->titlePopup()->text(), "Network error");
    EXPECT_EQ(popup->message()->text(), "Please wait while reconnecting");
    EXPECT_FALSE(popup->button()->isVisible());
    ASSERT_NE(popup->activityIndicator(), nullptr);
    EXPECT_EQ(popup->activityIndicator()->parent(), popup->messageView());
    // The spinner sits in the message view here but still has the waiting view's size.
    EXPECT_EQ(popup->activityIndicator()->size(), popup->waitingView()->size());
    EXPECT_TRUE(popup->titlePopup()->isVisible());
    EXPECT_FALSE(popup->imagePopup()->isVisible());

    screen->displayForTitle("Error", "An error occurred. Please try again.");
    QPointer<MyPopupOver> message = screen->myPopupOver();
    ASSERT_TRUE(message->button()->isVisible());
    // The click arrives in the button's own handler, so the popup is looked for only after events
    // have run, through a QPointer that is null once it is deleted.
    QTest::mouseClick(message->button(), Qt::LeftButton);
    processEvents();
    EXPECT_TRUE(message.isNull());
}

// A popup disables the controls of the screen but not those in its own content. On closing, each
// control gets back the state it had before, so "Delete", disabled from the start, must not come
// back enabled.
TEST_F(PopupsTest, ClosingGivesEachControlBackItsOwnStateAndThePopupStaysUsable) {
    auto* content = new QWidget();
    content->resize(200, 80);
    auto* inside = new QPushButton("Inside", content);
    screen->displayPopupWithView(content, "Choose");
    EXPECT_FALSE(screen->send->isEnabled());
    EXPECT_FALSE(screen->disabledOnPurpose->isEnabled());
    EXPECT_TRUE(inside->isEnabled());
    EXPECT_EQ(screen->myPopupOver()->titlePopup()->text(), "Choose");
    EXPECT_EQ(content->size(), QSize(200, 80));

    // A popup that replaces another keeps the screen frozen until it closes.
    screen->displayForTitle("Error", "again");
    // This is the state a second popup finds. Had it recorded "Send" as disabled by choice, the
    // hidePopup() below would leave the button dead; the state from before the first popup is what
    // counts.
    EXPECT_FALSE(screen->send->isEnabled());
    screen->hidePopup();
    EXPECT_TRUE(screen->send->isEnabled());
    EXPECT_FALSE(screen->disabledOnPurpose->isEnabled());
    EXPECT_EQ(screen->myPopupOver(), nullptr);
}

// The blur belongs to the content area, not to the popup, so closing the popup has to reset it to
// 0 explicitly.
TEST_F(PopupsTest, ThePopupBlursTheContentAreaWhileItStands) {
    screen->displayForTitle("Error", "blurred behind");
    processEvents();
    EXPECT_EQ(ombrel::ui::blurRadius(*screen->contentView()), MyPopupOver::kHostBlurRadius);
    EXPECT_EQ(ombrel::ui::viewAlpha(*screen->myPopupOver()->view()), 1);
    screen->hidePopup();
    processEvents();
    EXPECT_EQ(ombrel::ui::blurRadius(*screen->contentView()), 0);
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
  public:
    // Qt drops an event filter when the filter object is destroyed, so a counter may live on the
    // stack and go before the widget it watches.
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int paints = 0;

  protected:
    // Returning false lets the event go on to the widget; true would swallow the paint and change
    // what is being measured.
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// Blurring is costly, so the blurred content is kept as a picture while the spinner turns over it.
// The test checks that the content is not repainted for spinner frames, and that the kept picture
// equals a blur drawn afresh.
TEST_F(PopupsTest, TheWaitingPopupBlursTheContentOnceAndShowsQtsOwnBlur) {
    screen->displayWaitingPopupForTitle("Please wait");
    processEvents();
    ASSERT_EQ(ombrel::ui::blurRadius(*screen->contentView()), MyPopupOver::kHostBlurRadius);
    QWidget& content = *screen->contentView();
    CustomActivityIndicator* spinner = screen->myPopupOver()->activityIndicator();
    // Paints everything once before counting starts, so that the first paint of the content is not
    // taken for one caused by the spinner.
    renderWidget(*screen);

    // The spinner's frames repaint the blurred part beneath it, not the content.
    PaintCounter counter(*screen->send);
    int frames = 0;
    QObject::connect(spinner, &CustomActivityIndicator::frameShown, [&frames] { ++frames; });
    ASSERT_TRUE(processEventsUntil([&] { return frames >= 3; }, 2s));
    processEvents();
    EXPECT_EQ(counter.paints, 0);

    // What the window shows is Qt's own blur, also once the window is resized.
    spinner->stopAnimating();
    const QImage kept = screen->grab().toImage();
    ombrel::ui::keepBlurredPicture(content, false);

    EXPECT_EQ(screen->grab().toImage(), kept);
    // The kept picture is switched on again before the resize, so that a picture of the old 600 by
    // 420 size would be noticed in the comparison that follows.
    ombrel::ui::keepBlurredPicture(content, true);
    screen->resize(700, 500);
    processEvents();
    const QImage resized = screen->grab().toImage();
    EXPECT_EQ(resized.size(), QSize(700, 500));
    ombrel::ui::keepBlurredPicture(content, false);
    EXPECT_EQ(screen->grab().toImage(), resized);
}

// Each HUD closes on its own timer, even after another has replaced it. Shown at 0 ms and at about
// 100 ms with a display time of 300 ms, the two close near 300 and 400 ms, and the checks between
// rely on that gap.
TEST_F(PopupsTest, TheHudStaysItsTimeAndAReplacedHudStillCloses) {
    EXPECT_EQ(ombrel::ui::UiSettings{}.hudDisplay, 2500ms);
    ombrel::ui::UiSettings settings;
    settings.animationDurationScale = 1;
    // Without a fade only hudDisplay decides when a HUD closes.
    settings.hudFade = 0ms;
    settings.hudDisplay = 300ms;
    setUiSettings(settings);

    screen->displayHUDWithText("Saved");
    QPointer<MyProgressHUD> first = screen->myProgressHUD();
    EXPECT_EQ(first->titleText()->text(), "Saved");
    processEvents();
    EXPECT_NEAR(ombrel::ui::blurRadius(*screen->contentView()), MyProgressHUD::kHostBlurRadius,
                1e-3);
    QTest::qWait(100);
    screen->displayHUDWithText("Saved again");
    QPointer<MyProgressHUD> second = screen->myProgressHUD();
    EXPECT_EQ(first->view(), nullptr);  // its view went at once
    ASSERT_FALSE(first.isNull());       // but its close is still to come
    EXPECT_NE(second->view(), nullptr);

    ASSERT_TRUE(processEventsUntil([&] { return first.isNull(); }, 2s));
    // The first one's close turned the blur back, though the second stands.
    EXPECT_EQ(ombrel::ui::blurRadius(*screen->contentView()), 0);
    // The second HUD has about 100 ms left at this point; the first one's close must not take it
    // along.
    EXPECT_FALSE(second.isNull());
    ASSERT_TRUE(processEventsUntil([&] { return second.isNull(); }, 2s));
}

// The panel becomes a child of the page, not of the bar, and takes in the content it is given,
// whose labels it recolours.
TEST_F(PopupsTest, TheContextualPanelRisesToFiveBelowItsBarsTop) {
    TestWindowWithBar page;
    auto* content = new QWidget();
    content->resize(200, 150);
    auto* entry = new QLabel("Away", content);
    PopupContextualViewColor* panel = PopupContextualViewColor::initForButton(page.button, content);
    ASSERT_NE(panel, nullptr);
    processEvents();
    EXPECT_EQ(panel->parentWidget(), &page);
    EXPECT_EQ(panel->contentView(), content);
    EXPECT_EQ(entry->palette().color(QPalette::WindowText), ombrelDarkGreyColor());
    // Bottom-up, the panel's origin rises to the bar's height less 5.
    EXPECT_EQ(page.height() - panel->geometry().bottom() - 1, page.bar->height() - 5);
    // It overhangs the page by 5 on each side: x is -5 and the width 420 + 10 = 430.
    EXPECT_EQ(panel->geometry().x(), -5);
    EXPECT_EQ(panel->width(), page.width() + 10);
    // Behind the bar it climbed from.
    auto children = page.children();
    // Qt draws siblings in the order of the child list, so the earlier index means the panel lies
    // beneath the bar.
    EXPECT_LT(children.indexOf(panel), children.indexOf(page.bar));

    panel->hidePanel();
    // Taken after hidePanel(), so the panel must outlive that call; it deletes itself in the event
    // loop turns that follow.
    QPointer<PopupContextualViewColor> hidden(panel);
    processEvents();
    processEvents();
    EXPECT_TRUE(hidden.isNull());
}

// The search for an ancestor tall enough gives up after five. The button's six nearest are 40
// high, too low for content of 90; the top widget, at 100, would do but is the seventh.
TEST_F(PopupsTest, AContentTooTallForFiveAncestorsShowsNoPanel) {
    QWidget top;
    top.resize(100, 100);
    QWidget* parent = &top;
    for (int level = 0; level < 6; ++level) {
        parent = new QWidget(parent);
        parent->resize(100, 40);
    }
    auto* button = new QPushButton(parent);
    // Owned by the test, since no panel comes into being to take the content over.
    auto content = std::make_unique<QWidget>();
    content->resize(100, 90);
    EXPECT_EQ(PopupContextualViewColor::initForButton(button, content.get()), nullptr);
    EXPECT_TRUE(log().contains("Unable to display PopupContextualViewColor"));
}

TEST_F(PopupsTest, ThePanelIsAFramelessToolWindowWithRoundedContent) {
    NSPanelColor panel(QRect(10, 10, 200, 100));
    EXPECT_TRUE(panel.windowFlags() & Qt::FramelessWindowHint);
    // Qt::Tool is made of several bits, some shared with other window types, so the masked value
    // is compared with the whole; a mere non-zero test would pass for any window.
    EXPECT_EQ(panel.windowFlags() & Qt::Tool, Qt::Tool);
    auto* content = new NSViewColor(QRect(0, 0, 200, 100), nullptr);
    // The panel becomes the content's parent and so its owner, and it also sets the corner radius
    // and clipping on it.
    panel.setContentView(content);
    EXPECT_EQ(content->parentWidget(), &panel);
    EXPECT_EQ(content->cornerRadius(), NSPanelColor::kCornerRadius);
    EXPECT_TRUE(content->clipsToBounds());
}

// A popover 120 by 60 (122 by 62 with its border) at a 100 by 30 button of a window.
class PopoverTest : public UiTest {
  protected:
    // Counts the closing calls, so that tests can check for a missing call as well as a repeated
    // one.
    struct ClosingRecorder : PopoverDelegate {
        void popoverDidClose(Popover& /*popover*/) override { ++closed; }
        int closed = 0;
    };

    void SetUp() override {
        UiTest::SetUp();
        button = new QPushButton("Presence", &window);
        button->setGeometry(150, 130, 100, 30);
        popover = new Popover(&window);
        auto* content = new QWidget;
        content->resize(120, 60);
        popover->setContentView(content);
        popover->setDelegate(recorder);
    }

    // Popovers are placed in screen coordinates, so the window has to be in position before a test
    // reads the button's place or shows a popover.
    void showWindowAt(QPoint topLeft) {
        window.move(topLeft);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QRect buttonOnScreen() const {
        return QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
    }

    ombrel::testing::TestWindow window{QSize(400, 300)};
    QPushButton* button = nullptr;
    Popover* popover = nullptr;
    std::shared_ptr<ClosingRecorder> recorder = std::make_shared<ClosingRecorder>();
};

TEST_F(PopoverTest, APopoverStandsCentredAtTheButtonsEdgeNamedInTheButtonsCoordinates) {
    showWindowAt(QPoint(200, 120));
    const QRect b = buttonOnScreen();
    struct EdgeCase {
        const char* what;
        Popover::Edge edge;
        QPoint topLeft;
    };
    // Y runs downwards here, so MaxY is under the button. With the border the popover is 122 by
    // 62: centred on a width of 100 it starts at 50 - 61 = -11, and on a height of 30 at 15 - 31 =
    // -16. The gap is 4 on every side.
    const EdgeCase cases[] = {
        {"MaxY: under the button", Popover::Edge::MaxY, {b.x() - 11, b.y() + 30 + 4}},
        {"MinY: above it", Popover::Edge::MinY, {b.x() - 11, b.y() - 4 - 62}},
        {"MaxX: right of it", Popover::Edge::MaxX, {b.x() + 100 + 4, b.y() - 16}},
        {"MinX: left of it", Popover::Edge::MinX, {b.x() - 4 - 122, b.y() - 16}},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The popover is still open from the round before, so showing it again must move it to the
        // new edge.
        popover->showRelativeToRect(button->rect(), button, c.edge);
        EXPECT_TRUE(popover->isShown());
        EXPECT_EQ(popover->geometry(), QRect(c.topLeft, QSize(122, 62)));
        EXPECT_EQ(popover->shownEdge(), c.edge);
        EXPECT_EQ(popover->contentView()->geometry(), QRect(1, 1, 120, 60));
    }
}

TEST_F(PopoverTest, APopoverWithoutRoomUnderTheButtonStandsAboveIt) {
    const QRect screen = window.screen()->availableGeometry();
    // The button's bottom edge 10 above the screen's.
    showWindowAt(QPoint(screen.x() + 100, screen.bottom() + 1 - 10 - 160));
    const QRect b = buttonOnScreen();
    popover->showRelativeToRect(button->rect(), button, Popover::Edge::MaxY);
    EXPECT_EQ(popover->shownEdge(), Popover::Edge::MinY);
    EXPECT_EQ(popover->geometry().bottom() + 1, b.y() - 4);
}

TEST_F(PopoverTest, AClickOutsideEscapeAndItsOwnerCloseItTellingTheDelegateEachTime) {
    showWindowAt(QPoint(200, 120));
    popover->showRelativeToRect(button->rect(), button, Popover::Edge::MaxY);
    QTest::mouseClick(popover->windowHandle(), Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_TRUE(popover->isShown()) << "a click inside keeps it";

    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
    // The close is awaited through the event loop; Escape and performClose() below take effect
    // before the call returns.
    EXPECT_TRUE(processEventsUntil([&] { return !popover->isShown(); }));
    EXPECT_EQ(recorder->closed, 1);

    popover->showRelativeToRect(button->rect(), button, Popover::Edge::MaxY);
    QTest::keyClick(popover, Qt::Key_Escape);
    EXPECT_FALSE(popover->isShown());
    EXPECT_EQ(recorder->closed, 2);

    popover->showRelativeToRect(button->rect(), button, Popover::Edge::MaxY);
    popover->performClose();
    // The second call finds the popover closed already and must not tell the delegate again.
    popover->performClose();
    EXPECT_FALSE(popover->isShown());
    EXPECT_EQ(recorder->closed, 3) << "told once per showing";
}

// The view is a plain member of the controller, not a heap object. Were it still a child when the
// popover dies, Qt would delete it, so the popover has to unparent it first.
TEST_F(PopoverTest, AControllersViewGoesBackToTheControllerWhenThePopoverGoes) {
    struct Picker : PlatformViewController {
        QWidget* view() override { return &widget; }
        QWidget widget;
    };
    auto picker = std::make_shared<Picker>();
    picker->widget.resize(155, 147);
    auto* shown = new Popover(&window);
    shown->setContentViewController(picker);
    EXPECT_EQ(shown->contentSize(), QSize(155, 147)) << "the view's size, until one is set";
    EXPECT_EQ(picker->widget.parentWidget(), shown);
    delete shown;
    EXPECT_EQ(picker->widget.parentWidget(), nullptr);
    // The popover shares ownership of its controller while it exists and lets go when destroyed,
    // leaving the test's pointer alone.
    EXPECT_EQ(picker.use_count(), 1);
}

}  // namespace
