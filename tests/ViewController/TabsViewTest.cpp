// The tab view: its bar, the selection, and the views it shows and takes out again.
#include "ViewController/Controls/MyTabsView.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSViewLine.h"
#include "tests/ViewController/support/UiTest.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ombrel::testing::TestWindow;
using ombrel::testing::UiTest;

// A tab's controller that records what it hears, and whose view is itself.
class RecordingTab : public QWidget, public PlatformViewController {
  public:
    // The tab keeps a reference to the list, not a copy, so several tabs can write into one list
    // and the order of calls across tabs can be compared.
    explicit RecordingTab(std::vector<std::string>& heard, std::string name, bool loads = true)
        : heard_(heard), name_(std::move(name)), loads_(loads) {}
    // With `loads` false the tab hands out no view, which stands for a controller whose view could
    // not be made.
    QWidget* view() override { return loads_ ? this : nullptr; }
    void viewDidAppear() override { heard_.push_back(name_ + " appeared"); }
    void viewWillDisappear() override { heard_.push_back(name_ + " will disappear"); }

  private:
    std::vector<std::string>& heard_;
    std::string name_;
    bool loads_;
};

// Keeps the tag of each reported button in order of arrival; the tests expect it to equal the
// tab's index, 0 for the first.
class RecordingTabsDelegate : public MyTabsViewDelegate {
  public:
    void tabChanged(NSButtonColor& button) override { tags.push_back(MyTabsView::tagOf(button)); }
    std::vector<int> tags;
};

// Gives each test a tab view in a host of 500 by 300 inside a shown window twice as wide, so the
// host can grow. Tests add tabs with addTab() and then call reloadTabs(), which builds the
// buttons.
class TabsViewTest : public UiTest {
  protected:
    // The base class is set up before widgets are made. The window is shown here because
    // isVisible() is true for a widget only once its ancestors are shown, and some tests read it.
    void SetUp() override {
        UiTest::SetUp();
        host = new QWidget(&window);
        host->setGeometry(0, 0, 500, 300);
        tabs = new MyTabsView(*host);
        tabs->setDelegate(delegate);
        window.show();
    }

    // The caller gets its own share of the tab, so a test can still look at the widget after the
    // tab view has let go of it.
    std::shared_ptr<RecordingTab> addTab(const std::string& title, bool loads = true) {
        auto tab = std::make_shared<RecordingTab>(heard, title, loads);
        tabs->addTabForViewController(tab, QString::fromStdString(title));
        return tab;
    }

    std::vector<int> buttonXs() const {
        std::vector<int> xs;
        for (NSButtonColor* button : tabs->tabButtons()) {
            xs.push_back(button->x());
        }
        return xs;
    }

    // Members go in reverse order of declaration, so the window and its child widgets are
    // destroyed while the delegate and this list still exist.
    std::vector<std::string> heard;
    std::shared_ptr<RecordingTabsDelegate> delegate = std::make_shared<RecordingTabsDelegate>();
    TestWindow window{QSize(1000, 300)};
    QWidget* host = nullptr;
    MyTabsView* tabs = nullptr;
};

// Buttons stand 4 apart, starting at 1. Four in 500 are 122 wide, giving 1, 1 + 122 + 4 = 127, 253
// and 379. Two in 1000 could be far wider but stop at 150, so the second stands at 1 + 150 + 4 =
// 155.
TEST_F(TabsViewTest, FourTabsShareFiveHundredAndTwoAreCappedAtOneFifty) {
    for (const char* title : {"Profile", "Authentication", "Audio", "Version"}) {
        addTab(title);
    }
    tabs->reloadTabs();
    processEvents();
    EXPECT_EQ(buttonXs(), (std::vector<int>{1, 127, 253, 379}));
    for (NSButtonColor* button : tabs->tabButtons()) {
        EXPECT_EQ(button->size(), QSize(122, 31));
        EXPECT_EQ(button->y(), 3);
        EXPECT_TRUE(button->isTab());
    }
    // The line takes the one row at 33 and the content starts right below it, filling the rest of
    // the host: 34 + 266 = 300.
    EXPECT_EQ(tabs->tabLine()->geometry(), QRect(0, 33, 500, 1));
    EXPECT_EQ(tabs->contentView()->geometry(), QRect(0, 34, 500, 266));

    host->resize(1000, 300);
    processEvents();
    // This second host is never shown, so the places of its buttons follow from its size alone.
    auto wide = std::make_unique<QWidget>();
    wide->resize(1000, 300);
    MyTabsView two(*wide);
    std::vector<std::string> ignored;
    two.addTabForViewController(std::make_shared<RecordingTab>(ignored, "a"), "Recents");
    two.addTabForViewController(std::make_shared<RecordingTab>(ignored, "b"), "Contacts");
    two.reloadTabs();
    std::vector<int> xs;
    for (NSButtonColor* button : two.tabButtons()) {
        xs.push_back(button->x());
        EXPECT_EQ(button->width(), 150);
    }
    EXPECT_EQ(xs, (std::vector<int>{1, 155}));
}

// No click or push happens here: the reload itself makes the selection, and the delegate hears of
// it as it would of a click.
TEST_F(TabsViewTest, TheFirstReloadSelectsTheFirstTabAndShowsItsView) {
    auto profile = addTab("Profile");
    addTab("Audio");
    tabs->reloadTabs();
    processEvents();
    ASSERT_NE(tabs->currentButton(), nullptr);
    EXPECT_EQ(tabs->currentButton()->text(), "Profile");
    EXPECT_TRUE(tabs->currentButton()->isSelected());
    // A tab's view is shown by making it a child of the content view and stretching it over the
    // content view's own rectangle.
    EXPECT_EQ(profile->parentWidget(), tabs->contentView());
    EXPECT_EQ(profile->geometry(), tabs->contentView()->rect());
    EXPECT_EQ(heard, (std::vector<std::string>{"Profile appeared"}));
    EXPECT_EQ(delegate->tags, (std::vector<int>{0}));
}

TEST_F(TabsViewTest, SwitchingTabsTellsBothControllersAndTheDelegate) {
    auto profile = addTab("Profile");
    auto audio = addTab("Audio");
    tabs->reloadTabs();
    processEvents();
    // Drops the "Profile appeared" of the first reload. The delegate's tags are not cleared, which
    // is why the first tag, 0, still leads the list below.
    heard.clear();
    QTest::mouseClick(tabs->tabButtons()[1], Qt::LeftButton);
    processEvents();
    // The order matters: the tab that leaves is told before the one that comes.
    EXPECT_EQ(heard, (std::vector<std::string>{"Profile will disappear", "Audio appeared"}));
    EXPECT_EQ(profile->parentWidget(), nullptr);  // taken out, never left to Qt
    // Besides losing its parent, the view that was taken out is moved aside to x = -100.
    EXPECT_EQ(profile->x(), -100);
    EXPECT_EQ(audio->parentWidget(), tabs->contentView());
    EXPECT_EQ(delegate->tags, (std::vector<int>{0, 1}));
    EXPECT_FALSE(tabs->tabButtons()[0]->isSelected());
    EXPECT_TRUE(tabs->tabButtons()[1]->isSelected());
}

// Choosing the tab that is already selected sends its controller another viewDidAppear(), but no
// viewWillDisappear() and nothing to the delegate, since the selection has not changed.
TEST_F(TabsViewTest, ReclickingOrReloadingReannouncesTheTabOnly) {
    auto profile = addTab("Profile");
    addTab("Audio");
    tabs->reloadTabs();
    tabs->pushTabForTitle("Audio");
    processEvents();
    // Both records are emptied after Audio is selected, so what follows comes from the second
    // click and the reload alone.
    heard.clear();
    delegate->tags.clear();

    QTest::mouseClick(tabs->tabButtons()[1], Qt::LeftButton);
    processEvents();
    EXPECT_EQ(heard, (std::vector<std::string>{"Audio appeared"}));

    tabs->reloadTabs();
    processEvents();
    // The second entry comes from the reload. The empty tags below cover the click and the reload
    // together.
    EXPECT_EQ(heard, (std::vector<std::string>{"Audio appeared", "Audio appeared"}));
    EXPECT_TRUE(delegate->tags.empty());
    EXPECT_EQ(tabs->currentButton()->text(), "Audio");
    // A reload replaces the buttons; if it added to them there would be four.
    EXPECT_EQ(tabs->tabButtons().size(), 2u);
}

TEST_F(TabsViewTest, OneTabModeShowsOneButtonAndAnUnknownTitleNone) {
    addTab("Profile");
    auto audio = addTab("Audio");
    tabs->reloadTabs();
    // Applied to buttons that already exist, the mode hides the others and selects the named tab,
    // so Audio's view comes in without a click.
    tabs->displayOnlyTabForTitle("Audio");
    processEvents();
    std::vector<NSButtonColor*> buttons = tabs->tabButtons();
    EXPECT_FALSE(buttons[0]->isVisible());
    EXPECT_TRUE(buttons[1]->isVisible());
    EXPECT_EQ(audio->parentWidget(), tabs->contentView());

    // A reload in one-tab mode builds the one button, at its own index's place.
    tabs->reloadTabs();
    ASSERT_EQ(tabs->tabButtons().size(), 1u);
    // Audio has index 1, so its button keeps the second place, 1 + (150 + 4) = 155, and does not
    // move to the left end.
    EXPECT_EQ(tabs->tabButtons()[0]->x(), 155);

    tabs->displayAllsTab();
    tabs->reloadTabs();
    EXPECT_EQ(tabs->tabButtons().size(), 2u);

    heard.clear();
    // No tab has this title, so no button is left visible, yet the line, the shown view and the
    // selection stay and no controller is told anything.
    tabs->displayOnlyTabForTitle("Settings");
    for (NSButtonColor* button : tabs->tabButtons()) {
        EXPECT_FALSE(button->isVisible());
    }
    EXPECT_TRUE(tabs->tabLine()->isVisible());
    EXPECT_EQ(audio->parentWidget(), tabs->contentView());  // the content stays
    EXPECT_TRUE(heard.empty());
    // Pushing an unknown title is ignored too: the selection stays on Audio.
    tabs->pushTabForTitle("Settings");
    EXPECT_EQ(tabs->currentButton()->text(), "Audio");
}

TEST_F(TabsViewTest, AControllerWithoutAViewGetsNoTabAndNoTabsBuildNoButton) {
    tabs->reloadTabs();  // without tabs: no division by their number, no button
    EXPECT_TRUE(tabs->tabButtons().empty());
    EXPECT_EQ(tabs->currentButton(), nullptr);
    EXPECT_NE(tabs->contentView(), nullptr);

    // This controller returns a null view, so it is turned down when added. The tab added next is
    // the one tab in the list and gets the first button.
    addTab("Broken", false);
    addTab("Audio");
    EXPECT_EQ(tabs->tabs().size(), 1u);
    tabs->reloadTabs();
    ASSERT_EQ(tabs->tabButtons().size(), 1u);
    EXPECT_EQ(tabs->tabButtons()[0]->text(), "Audio");
}

// The tab is owned by a shared_ptr and is also a QWidget. Were it still a child of the content
// view when that is destroyed, Qt would delete it and the shared_ptr would delete it again.
TEST_F(TabsViewTest, TheShownViewIsTakenOutBeforeTheTabViewGoes) {
    auto profile = addTab("Profile");
    tabs->reloadTabs();
    processEvents();
    ASSERT_EQ(profile->parentWidget(), tabs->contentView());
    delete tabs;
    // Clears the fixture's pointer, which would otherwise dangle.
    tabs = nullptr;
    EXPECT_EQ(profile->parentWidget(), nullptr);
    // The tab view has given up its share as well, so the test's own pointer is the last one.
    EXPECT_EQ(profile.use_count(), 1);
}

}  // namespace
