// The home screen in the application against the stand-in, logged in as alice: its
// header over her own profile, the presence picker and what reaches the server, the
// status text, the contextual panels over the bars, the favourites picker's delayed
// close, the tabs and their bars, the mute banner, the screen popups, the buttons
// that leave the screen, and the presence across sleep and wake.
#include "ViewController/Contacts/PresenceListViewCell.h"
#include "ViewController/Contacts/PresenceListViewController.h"
#include "ViewController/Contacts/TokensView.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Login/LoginViewController.h"
#include "ViewController/Placeholders/ConferencesListViewController.h"
#include "ViewController/Placeholders/ContactsListViewController.h"
#include "ViewController/Placeholders/MeetingDetailsViewController.h"
#include "ViewController/Placeholders/MeetingsListViewController.h"
#include "ViewController/Popups/MyPopupOver.h"
#include "ViewController/Popups/PopupContextualViewColor.h"
#include "ViewController/Theme/ThemeColors.h"
#include "core/model/UserProfile.h"
#include "requests/Request.pb.h"
#include "tests/ViewController/home/HomeFixture.h"

#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace std::chrono_literals;
using ombrel::testing::HomeFixture;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using Root = OMRequestRoot;
using Cell = PresenceListViewCell;

// The helpers look their widgets up by object name at each call, because a log-out drops the
// screen and the next log-in brings another; a pointer kept across the two would dangle. findChild
// gives null for a name or type that does not match, so the names here have to follow those set by
// the screen.
class HomeScreenTest : public HomeFixture {
  protected:
    NSButtonColor* button(const char* name) { return part<NSButtonColor>(name); }
    // The styled field wraps the real editor. Key and mouse events go to the inner QLineEdit,
    // while status() reads through the wrapper and returns the placeholder as text when that is
    // what the field shows.
    QLineEdit* statusEdit() {
        return qobject_cast<QLineEdit*>(part<NSTextFieldColor>("statusTextField")->textfield());
    }
    QString status() { return part<NSTextFieldColor>("statusTextField")->getText(); }
    QString presenceLabel() { return part<QLabel>("presenceLabel")->text(); }
    QWidget* openPanel() { return home().contextualContent(); }
    // True when no button below the bar is disabled, which includes a bar without buttons. A false
    // result therefore proves one disabled button, not that the whole bar is off.
    bool barEnabled(const char* bar) {
        for (auto* control : part(bar)->findChildren<NSButtonColor*>()) {
            if (!control->isEnabled()) {
                return false;
            }
        }
        return true;
    }
    // The tab button of that title, in the tab view.
    NSButtonColor* tab(const QString& title) {
        // The title alone is not enough, since another button in the view could carry the same
        // text; isTab() narrows the match. An unknown title gives null, which the callers click
        // without a check.
        for (auto* tabButton : home().tabView()->findChildren<NSButtonColor*>()) {
            if (tabButton->isTab() && tabButton->text() == title) {
                return tabButton;
            }
        }
        return nullptr;
    }
    // The bar the tabs-bar container shows.
    QString shownBar() {
        // The search stays at direct children because the widgets inside a visible bar are visible
        // as well and are not bars. The first visible one wins, and an empty string means that no
        // bar is on screen.
        for (auto* bar : part("tabsBarContainer")
                             ->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (bar->isVisible()) {
                return bar->objectName();
            }
        }
        return {};
    }
    std::vector<ombrel::server::JournalEntry> profileUpdates() {
        return server().journal().entriesOfKind(Root::kUpdateProfileRequestFieldNumber);
    }
};

TEST_F(HomeScreenTest, ALogInTypedIntoTheFormShowsTheOwnProfileInTheHeader) {
    reachability->report(true);
    settle();
    auto* form = app().loginViewController().get();
    // The credentials are entered key by key, so the form's own editing path is exercised and not
    // just the log-in call behind it.
    for (auto [field, text] : {std::pair{"loginTextField", kAliceLogin},
                               std::pair{"passwordTextField", kAlicePassword}}) {
        auto* edit =
            qobject_cast<QLineEdit*>(form->findChild<NSTextFieldColor*>(field)->textfield());
        QTest::keyClicks(edit, text);
    }
    form->findChild<QPushButton*>("loginButton")->click();
    // The pointer is tested before the comparison so that two empty pointers cannot pass as the
    // home screen being shown.
    ASSERT_TRUE(processEventsUntil([&] {
        return app().contactsViewController() &&
               app().currentBaseViewController() == app().contactsViewController();
    }));
    settle();

    EXPECT_EQ(home().profile(), ownProfile());
    // Under no more than the frame's hidden one-point line.
    EXPECT_LE(part("headerContainer")->mapTo(&home(), QPoint(0, 0)).y(), 1)
        << "the screen's own header stands in place of the frame's";
    EXPECT_EQ(part<QLabel>("nickNameLabel")->text(), "alice");
    EXPECT_EQ(status(), "What are you up to?");
    EXPECT_EQ(presenceLabel(), "Available");
    EXPECT_EQ(part<QLabel>("presenceImageView")->pixmap().size(), QSize(20, 20));
    // The button ends 13 after its label, which fits its text.
    QLabel* label = part<QLabel>("presenceLabel");
    // A label narrower than its size hint would cut the text, and a wider one would push the
    // button's end away from it. With a label at x 30 that is 60 wide, the button must be 103
    // wide.
    EXPECT_EQ(label->width(), label->sizeHint().width());
    EXPECT_EQ(button("presenceButton")->width(), label->x() + label->width() + 13);
}

TEST_F(HomeScreenTest, APickedPresenceGoesToTheServerOnceAndThePickerCloses) {
    logInAsAlice();
    // The log-in has already sent a presence of its own, so the counts below are taken relative to
    // this one.
    const std::size_t before = presencesSent().size();
    pickPresence(Cell::kBusy);
    EXPECT_FALSE(home().isPresencePopoverShown());
    waitForRequests(Root::kUpdatePresenceRequestFieldNumber, before + 1);
    EXPECT_EQ(presencesSent().back(), OM_PRESENCE_STATUS_BUSY);
    EXPECT_EQ(ownProfile()->presence(), Cell::kBusy);
    // The label is awaited, not read at once, because it may follow the profile on a later turn of
    // the event loop.
    ASSERT_TRUE(processEventsUntil([&] { return presenceLabel() == "Busy"; }));

    pickPresence(Cell::kBusy);
    // A request sent by mistake would need time to reach the server; without this pause the
    // unchanged count would prove nothing.
    idle();
    EXPECT_FALSE(home().isPresencePopoverShown()) << "the same presence closes the picker too";
    EXPECT_EQ(presencesSent().size(), before + 1) << "the current presence is not sent again";
    // The separator is a row of the list but not a presence, so clicking it must change neither
    // the journal nor the profile.
    pickPresence(Cell::kSeparator);
    idle();
    EXPECT_EQ(presencesSent().size(), before + 1);
    EXPECT_EQ(ownProfile()->presence(), Cell::kBusy);
}

TEST_F(HomeScreenTest, TheLogOutAndQuitRowsLeaveWithoutSendingAPresence) {
    // Only the log-ins and the log-outs carry presences: available, then offline.
    logInAsAlice();
    pickPresence(Cell::kLogOut);
    ASSERT_TRUE(processEventsUntil(
        [&] { return app().currentBaseViewController() == app().loginViewController(); }));
    EXPECT_FALSE(app().contactsViewController()) << "the home screen went with the log-out";
    waitForRequests(Root::kUpdatePresenceRequestFieldNumber, 2);
    // ElementsAre fixes both the order and the number, so an extra presence sent by the log-out
    // row itself would fail here.
    EXPECT_THAT(presencesSent(),
                ElementsAre(OM_PRESENCE_STATUS_AVAILABLE, OM_PRESENCE_STATUS_OFFLINE));

    logInAsAlice();
    pickPresence(Cell::kQuit);
    ASSERT_TRUE(processEventsUntil([&] { return terminations == 1; }));
    idle();
    // Quit would read as offline too: at most the one of the quit's log-out.
    const auto sent = presencesSent();
    // Entries 0 and 1 belong to the first log-in and log-out, and entry 2 to the second log-in.
    // The assertion also protects the index and the iterator below, which would otherwise run past
    // the end.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[2], OM_PRESENCE_STATUS_AVAILABLE);
    EXPECT_LE(sent.size(), 4u);
    // Checks whatever follows the third entry: with three entries the count and the expected
    // number are both 0, and with four the last one must be offline.
    EXPECT_EQ(std::count(sent.begin() + 3, sent.end(), OM_PRESENCE_STATUS_OFFLINE),
              static_cast<std::ptrdiff_t>(sent.size() - 3));
}

TEST_F(HomeScreenTest, TheStatusPlaceholderGivesWayToTypingAndAnEmptyStatusIsSaved) {
    logInAsAlice();
    QLineEdit* edit = statusEdit();
    EXPECT_FALSE(edit->hasFocus()) << "the screen showing begins no editing";
    EXPECT_EQ(status(), "What are you up to?");
    QTest::mouseClick(edit, Qt::LeftButton);
    // Focus arrives through the event loop, and the placeholder is cleared when editing begins, so
    // the text is read after the wait.
    ASSERT_TRUE(processEventsUntil([&] { return edit->hasFocus(); }));
    EXPECT_EQ(status(), "") << "the placeholder empties as the editing begins";
    QTest::keyClicks(edit, "In a meeting");
    QTest::keyClick(edit, Qt::Key_Return);
    auto updates = waitForRequests(Root::kUpdateProfileRequestFieldNumber, 1);
    // The wait asks for one request; the exact size then shows that pressing Return did not save
    // twice, and it guards the index that follows.
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].request.GetExtension(Root::update_profile_request).profile().status(),
              "In a meeting");

    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(status(), "What are you up to?") << "an emptied field shows the placeholder";
    EXPECT_EQ(edit->selectedText(), "What are you up to?") << "selected, for the next key";
    // The field now displays the placeholder, yet Return has to save an empty status. Sending the
    // displayed text would turn the prompt into alice's status, which the checks on the request
    // and on the profile rule out.
    QTest::keyClick(edit, Qt::Key_Return);
    updates = waitForRequests(Root::kUpdateProfileRequestFieldNumber, 2);
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[1].request.GetExtension(Root::update_profile_request).profile().status(), "");
    EXPECT_EQ(ownProfile()->status(), "");
    EXPECT_EQ(status(), "What are you up to?");

    // Typing over the selected placeholder replaces it.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, "Back");
    EXPECT_EQ(status(), "Back");
}

TEST_F(HomeScreenTest, ContextualPanelsToggleAndAnyOpenOneOnlyCloses) {
    logInAsAlice();
    tab("Contacts")->click();
    settle();
    // The panel contents exist before they are opened and survive closing, so these pointers stay
    // usable through the whole test.
    QWidget* createGroup = part("createGroupView");
    QWidget* contactFilter = part("contactFilterView");
    QWidget* contactsPicker = part("contactsPickerContent");

    button("addGroupButton")->click();
    ASSERT_EQ(openPanel(), createGroup);
    EXPECT_TRUE(createGroup->isVisible());
    button("addGroupButton")->click();
    EXPECT_EQ(openPanel(), nullptr) << "a second click closes it";
    // Closing hands the content back to its holder, and the parent is checked after things have
    // settled. If the content were destroyed with the panel, the next click would have nothing to
    // show.
    settle();
    EXPECT_EQ(createGroup->parentWidget(), part("contentsHolder")) << "its content is kept";

    button("addGroupButton")->click();
    ASSERT_EQ(openPanel(), createGroup) << "and opens again";
    button("contactFiltersButton")->click();
    EXPECT_EQ(openPanel(), nullptr) << "another button only closes the open panel";
    // The previous click was spent on closing the group panel, so a second one is needed to open
    // the filter.
    button("contactFiltersButton")->click();
    ASSERT_EQ(openPanel(), contactFilter);

    // With the filter open, neither call may have an effect: showing the picker does not replace
    // the panel, and hiding it does not close a panel that is not its own.
    home().displayContactsPicker();
    EXPECT_EQ(openPanel(), contactFilter) << "the picker waits for no panel to be open";
    home().hideContactsPicker();
    EXPECT_EQ(openPanel(), contactFilter) << "and its hide leaves another panel alone";
    button("contactFiltersButton")->click();
    home().displayContactsPicker();
    EXPECT_EQ(openPanel(), contactsPicker);
    EXPECT_TRUE(home().contactsTokensView()->isVisible()) << "the panel shows the token picker";
    // While the picker is open its bar is disabled, and hiding the picker has to give it back, or
    // the tab would stay unusable afterwards.
    EXPECT_FALSE(barEnabled("tabBarContactsList"));
    home().hideContactsPicker();
    EXPECT_EQ(openPanel(), nullptr);
    EXPECT_TRUE(barEnabled("tabBarContactsList"));

    tab("Scheduled")->click();
    button("conferenceFiltersButton")->click();
    EXPECT_EQ(openPanel(), part("conferenceFilterView"));
    // Unlike the buttons above, whose click is used up by closing the open panel, this one closes
    // the panel and shows its popup in the same click.
    button("scheduleConferenceButton")->click();
    EXPECT_EQ(openPanel(), nullptr) << "the schedule popup hides the panel";
    EXPECT_EQ(homePopupTitle(), "Schedule a conference");
    part<NSButtonColor>("schedulePopupOkButton")->click();
    EXPECT_TRUE(homeShowsNoPopup());
}

TEST_F(HomeScreenTest, AGroupNeedsTwoCharactersAndItsCreationGoesToTheContactList) {
    logInAsAlice();
    tab("Contacts")->click();
    button("addGroupButton")->click();
    // Both pointers are used again after the panel has closed and reopened, which works because
    // the panel's content is kept.
    auto* field = part<NSTextFieldColor>("groupNameTextField");
    auto* create = button("createGroupButton");
    EXPECT_TRUE(create->isDesactivated());
    // The field tells its delegate on the next turn.
    auto typeName = [&](const char* name) {
        type(*field, name);
        processEvents();
    };
    // The names step over the limit in both directions: one character is too short, two are
    // enough, and going back to one or to none disables the button again. Each call stands for the
    // whole text of the field, not for an addition to it.
    typeName("F");
    EXPECT_TRUE(create->isDesactivated());
    typeName("Fa");
    EXPECT_FALSE(create->isDesactivated());
    EXPECT_TRUE(create->isSelected());
    typeName("F");
    EXPECT_TRUE(create->isDesactivated()) << "and back";
    typeName("");
    EXPECT_TRUE(create->isDesactivated());
    typeName("Family");
    create->click();
    // The contact list records the calls made to it as text, so the name is checked as part of the
    // recorded entry.
    EXPECT_THAT(home().contactsListViewController()->calls(), Contains("addGroup:Family"));
    EXPECT_EQ(openPanel(), nullptr);

    button("addGroupButton")->click();
    EXPECT_EQ(field->getText(), "") << "a new panel starts empty";
    EXPECT_TRUE(create->isDesactivated());
}

TEST_F(HomeScreenTest, TheFavouritesPickerStaysWhileTheNextFavouriteIsEnteredInTime) {
    logInAsAlice();
    QWidget* favourites = part("favoritesPickerContent");
    home().showFavoritesDetails(nullptr);
    ASSERT_EQ(openPanel(), favourites);
    EXPECT_FALSE(barEnabled("tabBarActivitiesList"));

    // The request to hide starts the delay, and showing a favourite before it runs out must cancel
    // the close. The wait of three delays, 180 ms, is long enough for a close that was not
    // cancelled to show.
    home().askHideFavoritesPicker();
    home().showFavoritesDetails(nullptr);  // the next favourite, at once
    idle(homeSettings->favoritesHideDelay * 3);
    EXPECT_EQ(openPanel(), favourites);

    // The same request with no favourite after it does close the panel, which proves that the
    // first half passed because of the cancellation and not because hiding does nothing.
    home().askHideFavoritesPicker();
    ASSERT_TRUE(processEventsUntil([&] { return openPanel() == nullptr; }));
    EXPECT_TRUE(barEnabled("tabBarActivitiesList"));
}

TEST_F(HomeScreenTest, ATabSwitchClosesAPickerAndGivesItsBarBack) {
    logInAsAlice();
    tab("Contacts")->click();
    home().displayContactsPicker();
    ASSERT_FALSE(barEnabled("tabBarContactsList"));
    // The picker is left open on purpose: the switch itself has to close it and enable the bar of
    // the tab being left, as no call to hide it follows.
    tab("Recents")->click();
    EXPECT_EQ(openPanel(), nullptr);
    EXPECT_TRUE(barEnabled("tabBarContactsList"));

    home().showFavoritesDetails(nullptr);
    ASSERT_FALSE(barEnabled("tabBarActivitiesList"));
    tab("Scheduled")->click();
    EXPECT_EQ(openPanel(), nullptr);
    EXPECT_TRUE(barEnabled("tabBarActivitiesList"));
    // Nothing is checked after this wait. It leaves two hide delays, 120 ms, in which a close
    // still pending would run while the screen exists.
    idle(homeSettings->favoritesHideDelay * 2);
}

TEST_F(HomeScreenTest, EachTabShowsItsBarAndOnlyRecentsAndContactsAcquitTheMissedActivities) {
    logInAsAlice();
    // This list records the acquittals even when another tab is clicked, so one object serves for
    // the whole table.
    auto scheduled = home().conferencesListViewController();
    EXPECT_EQ(shownBar(), "tabBarActivitiesList") << "Recents first";
    struct Case {
        const char* tab;
        const char* bar;
        int acquits;
    };
    // Neighbouring rows name different tabs, and the first differs from the Recents tab shown at
    // the start, because a click on the selected tab acquits nothing. Scheduled is reached once
    // from Contacts and once from Recents.
    const Case cases[] = {
        {"Contacts", "tabBarContactsList", 1},  {"Scheduled", "tabBarConferencesList", 0},
        {"Recents", "tabBarActivitiesList", 1}, {"Scheduled", "tabBarConferencesList", 0},
        {"Contacts", "tabBarContactsList", 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.tab);
        // The record is emptied before the click, so the count belongs to this row alone: Contacts
        // gives 1, and the Scheduled row after it gives 0 and not 1.
        scheduled->clearCalls();
        tab(row.tab)->click();
        settle();
        EXPECT_EQ(shownBar(), row.bar);
        EXPECT_EQ(scheduled->callCount("acquitMissedActivities"), row.acquits);
        for (auto* barButton : part(row.bar)->findChildren<NSButtonColor*>()) {
            EXPECT_TRUE(barButton->isTabBar()) << barButton->objectName().toStdString();
        }
    }
    scheduled->clearCalls();
    tab("Contacts")->click();
    EXPECT_EQ(scheduled->callCount("acquitMissedActivities"), 0) << "the tab already selected";

    tab("Recents")->click();
    button("startCallButton")->click();
    EXPECT_EQ(shownBar(), "tabBarContactsList") << "the call button goes to the contacts";
}

TEST_F(HomeScreenTest, TheButtonsOutOfTheScreenReachTheShellAndTheBrowser) {
    logInAsAlice();
    button("helpButton")->click();
    button("feedbackButton")->click();
    // Both the order and the number count: help first, then feedback, and no further page.
    EXPECT_THAT(urlOpener->opened, ElementsAre(homeSettings->helpPage, homeSettings->feedbackSite));

    button("settingsButton")->click();
    settle();
    EXPECT_TRUE(app().isSideDisplayed());
    // The settings are shown by moving their view into the side view, so the parent tells that
    // this screen, and not just some side content, is displayed.
    EXPECT_EQ(app().settingsViewController()->parentWidget(), app().sideView());
    // The side view is closed before the next button, otherwise it would still count as displayed
    // and the chat check would pass without the click doing anything.
    app().closeSideView();
    settle();

    button("chatButton")->click();
    settle();
    EXPECT_TRUE(app().isSideDisplayed());
    EXPECT_NE(app().sideView()->findChild<MeetingDetailsViewController*>(), nullptr);
    app().closeSideView();
    settle();

    // The avatar's edit button shows only while the pointer is over the avatar (the
    // pointer starts wherever earlier tests left it).
    QWidget* avatar = part("avatarView");
    QWidget* edit = part("avatarEditButton");
    // The events are sent straight to the avatar, so the result does not depend on the real
    // pointer. sendEvent returns after delivery, which allows the check right behind it with no
    // wait.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QEvent leave(QEvent::Leave);
    // The second round shows that leaving restores the state from which entering works again.
    for (int time = 0; time < 2; ++time) {
        QCoreApplication::sendEvent(avatar, &enter);
        EXPECT_FALSE(edit->isHidden());
        QCoreApplication::sendEvent(avatar, &leave);
        EXPECT_TRUE(edit->isHidden());
    }
}

TEST_F(HomeScreenTest, TheMuteBannerIs32HighWhileMutedAndGoneOtherwise) {
    logInAsAlice();
    auto* banner = part<NSViewColor>("muteBanner");
    // Measured before muting, as the reference for both later checks. If the list ended at 600, it
    // would end at 568 under the banner and at 600 again once unmuted.
    const int listBottom = part("tabsContainer")->geometry().bottom();
    EXPECT_TRUE(banner->isHidden());
    app().mute(true);
    settle();
    EXPECT_FALSE(banner->isHidden());
    EXPECT_EQ(banner->height(), 32);
    EXPECT_EQ(banner->myColor(), ombrelRedColor());
    EXPECT_EQ(part<QLabel>("muteBannerLabel")->text(), "Your microphone is muted");
    EXPECT_EQ(part("tabsContainer")->geometry().bottom(), listBottom - 32) << "the list gives way";
    app().mute(false);
    settle();
    EXPECT_TRUE(banner->isHidden());
    EXPECT_EQ(part("tabsContainer")->geometry().bottom(), listBottom);
}

TEST_F(HomeScreenTest, TheDemonstrationPopupOffersStartAndCancel) {
    logInAsAlice();
    home().showDemoIntroductionPopup();
    EXPECT_EQ(homePopupTitle(), "Welcome to Ombrel");
    EXPECT_TRUE(part<NSButtonColor>("demoActionButton")->isSelected());
    part<NSButtonColor>("demoCancelButton")->click();
    EXPECT_TRUE(homeShowsNoPopup());
    EXPECT_FALSE(home().demoConference()) << "cancelled before any start";
}

TEST_F(HomeScreenTest, ALogOutUnloadsTheListsAndDropsTheScreen) {
    logInAsAlice();
    // The lists are held here so that their recorded calls can still be read once the screen is
    // gone.
    auto meetings = home().meetingsListViewController();
    auto contacts = home().contactsListViewController();
    auto scheduled = home().conferencesListViewController();
    // A weak pointer, because a shared one would keep the screen alive and the expiry check below
    // could not succeed.
    std::weak_ptr<ContactsViewController> screen = app().contactsViewController();
    const auto profile = ownProfile();
    app().logout();
    ASSERT_TRUE(processEventsUntil(
        [&] { return app().currentBaseViewController() == app().loginViewController(); }));
    for (auto* list : {static_cast<PlaceholderScreen*>(meetings.get()),
                       static_cast<PlaceholderScreen*>(contacts.get()),
                       static_cast<PlaceholderScreen*>(scheduled.get())}) {
        EXPECT_THAT(list->calls(), Contains("unload"));
    }
    // References held by events still queued are let go here, before the screen is expected to
    // have expired.
    processEvents();
    EXPECT_TRUE(screen.expired());
    profile->setStatus("after the log-out");  // observed by no screen any more
}

TEST_F(HomeScreenTest, SleepSendsAwayAndWakeBringsBackThePresenceChosenLast) {
    logInAsAlice();
    // From this count on the test expects four more presences: away at +1, available at +2, busy
    // at +3 and hidden at +4.
    const std::size_t before = presencesSent().size();
    power->sleep();
    // Away has to arrive before the wake, so that the two requests are checked one by one and in
    // order.
    waitForRequests(Root::kUpdatePresenceRequestFieldNumber, before + 1);
    EXPECT_EQ(presencesSent().back(), OM_PRESENCE_STATUS_AWAY);
    power->wake();
    waitForRequests(Root::kUpdatePresenceRequestFieldNumber, before + 2);
    EXPECT_EQ(presencesSent().back(), OM_PRESENCE_STATUS_AVAILABLE);

    // Busy, picked after the wake, is what the next restore brings back.
    pickPresence(Cell::kBusy);
    waitForRequests(Root::kUpdatePresenceRequestFieldNumber, before + 3);
    // Called directly, without a sleep before it, so the presence to restore equals the current
    // one and must not be sent again.
    home().restorePresenceState();
    idle();
    EXPECT_EQ(presencesSent().size(), before + 3) << "Busy stands: nothing to send";
    EXPECT_EQ(ownProfile()->presence(), Cell::kBusy);

    // Appearing offline stays so through a sleep, and wakes as it was.
    pickPresence(Cell::kAppearOffline);
    waitForRequests(Root::kUpdatePresenceRequestFieldNumber, before + 4);
    power->sleep();
    power->wake();
    idle();
    // The count matters as much as the last value: an away followed by a second hidden would also
    // end in hidden, but would have shown alice as present in between.
    EXPECT_EQ(presencesSent().size(), before + 4);
    EXPECT_EQ(presencesSent().back(), OM_PRESENCE_STATUS_HIDDEN);
    EXPECT_EQ(ownProfile()->presence(), Cell::kAppearOffline);
}

}  // namespace
