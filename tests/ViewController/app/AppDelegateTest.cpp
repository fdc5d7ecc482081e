// The application's start-up, navigation, menus, notifications, sleep and network
// loss, with the placeholders of the screens that are not built yet.
#include "ViewController/App/AppDelegate.h"
#include "ViewController/App/MainAreasView.h"
#include "ViewController/Controls/KTMenuItemView.h"
#include "ViewController/Login/LoginViewController.h"
#include "ViewController/Placeholders/ConferenceViewController.h"
#include "ViewController/Placeholders/ConferencesListViewController.h"
#include "ViewController/Placeholders/ContactDetailsViewController.h"
#include "ViewController/Placeholders/ContactsListViewController.h"
#include "ViewController/Placeholders/ContactsViewController.h"
#include "ViewController/Popups/MyPopupOver.h"
#include "ViewController/Settings/SettingsService.h"
#include "ViewController/Settings/SettingsViewController.h"
#include "ViewController/Shell/NotificationCenter.h"
#include "ViewController/Shell/UiSettings.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/power/LogindPowerEvents.h"
#include "tests/ViewController/app/AppFixture.h"
#include "tests/ViewController/app/FakeLogin1.h"
#include "tests/ViewController/app/PrivateBus.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ombrel::testing::AppFixture;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// The helpers read the window through the launched delegate, so they are valid from launch() on.
// Tests that need a home or conference screen build it with showHome() or showConferenceInSide(),
// which return after the queued fades have run.
class AppDelegateTest : public AppFixture {
  protected:
    QSize minimum() const { return app_().window()->minimumSize(); }
    QSize maximum() const { return app_().window()->maximumSize(); }
    int width() const { return app_().window()->frame().width(); }
    // app() of the fixture is not const, so the const size helpers reach it through this cast.
    // Inside this class the name app_ means this call and hides the fixture's private pointer of
    // the same name.
    AppDelegate& app_() const { return const_cast<AppDelegateTest*>(this)->app(); }

    // Where the home screen stands, as after a log-in.
    void showHome() {
        // No log-in takes place: the home screen is put up directly. The settle() after it is part
        // of the contract, since the old screen leaves its parent at the end of the fade.
        app().displayContacts(nullptr);
        settle();
    }
    // A random id in the session holder is enough to count as logged in, without the server. It
    // decides where a conference goes: with a user it opens in the side area, without one it takes
    // the main area.
    void logInUser() { container().object<UserSessionHolder>()->setUserId(KTGUID::random()); }
    // The conference screen of a logged-in user, in the side area.
    std::shared_ptr<ConferenceViewController> showConferenceInSide() {
        // The user id has to be there before displayConference(), which picks the area. The home
        // screen must also exist already, because the conference is handed to it and takes it as
        // its delegate, so callers run showHome() first.
        logInUser();
        auto conference = KTBaseViewController::make<ConferenceViewController>(container());
        app().contactsViewController()->setConferenceViewController(conference);
        conference->setConferenceViewDelegate(app().contactsViewController());
        app().displayConference(conference);
        settle();
        return conference;
    }
};

TEST_F(AppDelegateTest, AFirstStartTurnsBothOptionsOnAndShowsTheLogInScreenInANarrowWindow) {
    launch();
    const auto defaults = platform::defaults::UserDefaults::standard();
    // Nothing has written the two options before launch(), so the values read here are the ones
    // start-up filled in.
    EXPECT_EQ(defaults->value(SettingsService::kAutoLoginKey), nlohmann::json(true));
    EXPECT_EQ(defaults->value(SettingsService::kShowWindowAtStartupKey), nlohmann::json(true));
    EXPECT_TRUE(app().window()->isVisible());
    ASSERT_TRUE(app().loginViewController());
    EXPECT_EQ(app().currentBaseViewController(), app().loginViewController());
    EXPECT_EQ(app().loginViewController()->parentWidget(), app().mainView());
    EXPECT_EQ(width(), 320);
    // Minimum and maximum width are both 320, so the narrow window can change in height alone,
    // from 700 to 1000.
    EXPECT_EQ(minimum(), QSize(320, 700));
    EXPECT_EQ(maximum(), QSize(320, 1000));
    // ElementsAre compares the complete list in order: one more call on the log-in screen during
    // start-up fails this test, even a harmless one.
    EXPECT_THAT(recordedLogin()->calls(), ElementsAre("hidePopup", "viewDidAppear"));
    EXPECT_EQ(reachability->host(), "127.0.0.1");
    // The settings made at start-up have shown the ringing device (the virtual one here).
    EXPECT_EQ(SettingsService::stringForKey("audioRingingUIDSelected"),
              nlohmann::json("virtual-speaker"));
    EXPECT_FALSE(app().isReachable().value());
    EXPECT_FALSE(app().applicationShouldTerminateAfterLastWindowClosed());
}

TEST_F(AppDelegateTest, WithTheShowWindowOptionOffTheWindowStaysClosedUntilAskedFor) {
    // The option has to be stored before launch(), because start-up reads it when it decides
    // whether to show the window.
    container().object<SettingsService>()->setShowWindowAtStartup(false);
    launch();
    EXPECT_FALSE(app().window()->isVisible());
    // One option set by hand does not keep start-up from filling in the other: the two are
    // defaulted independently.
    EXPECT_EQ(platform::defaults::UserDefaults::standard()->value(SettingsService::kAutoLoginKey),
              nlohmann::json(true));
    app().showMainWindow();
    EXPECT_TRUE(app().window()->isVisible());
    app().window()->close();
    EXPECT_FALSE(app().window()->isVisible()) << "closing only hides";
    // The reopen request does the work itself: it shows the hidden window again and also returns
    // true.
    EXPECT_TRUE(app().applicationShouldHandleReopen());
    EXPECT_TRUE(app().window()->isVisible());
}

TEST_F(AppDelegateTest, TheHomeScreenTakesTheMainAreaAndEndsTheReconnectionBudget) {
    launch();
    showHome();
    const auto home = app().contactsViewController();
    ASSERT_TRUE(home);
    EXPECT_EQ(app().currentBaseViewController(), home);
    // A budget of 0 is the state to expect after the home screen appears. A later connection
    // success refills it to 5, and a begun reconnection takes one off.
    EXPECT_EQ(app().reconnectTries(), 0);
    EXPECT_THAT(home->calls(), ElementsAre("restorePresenceState", "setProfile"));
    EXPECT_THAT(home->contactsListViewController()->calls(), ElementsAre("viewDidAppear"));
    EXPECT_THAT(home->conferencesListViewController()->calls(), ElementsAre("viewDidAppear"));
    // The log-in screen loses its parent widget but stays alive in the delegate, which is why it
    // can still be asked here and shown again later without being rebuilt.
    EXPECT_EQ(app().loginViewController()->parentWidget(), nullptr) << "faded out and removed";
    EXPECT_EQ(width(), 320);
}

TEST_F(AppDelegateTest, ASideScreenWidensTheWindowToAtLeast900AndClosingItGives320) {
    launch();
    showHome();
    // The id is passed through unchanged and no contact with it has to exist; shownId() below
    // compares it as text.
    app().displayContactDetails(std::string("8A1F3C2B-7D6E-4B5A-9C8D-1E2F3A4B5C6D"));
    settle();
    const auto details = app().contactDetailsViewController();
    ASSERT_TRUE(details);
    EXPECT_EQ(details->parentWidget(), app().sideView());
    EXPECT_EQ(details->shownId(), "8A1F3C2B-7D6E-4B5A-9C8D-1E2F3A4B5C6D");
    EXPECT_EQ(details->baseViewDelegate(), app().contactsViewController());
    EXPECT_TRUE(app().isSideDisplayed());
    // The side width is 400 + 300 + 30 = 730 for this screen, which is raised to 900. The
    // conference screen gives 600 + 300 + 30 = 930 and keeps its own width.
    EXPECT_EQ(width(), 900) << "400 + 300 + 30 is below the narrowest";
    EXPECT_EQ(minimum(), QSize(900, 700));
    EXPECT_EQ(maximum(), QSize(1600, 1000));
    EXPECT_TRUE(app().window()->isZoomEnabled());

    // The view already shown: only the current side view changes.
    app().displaySettings(true);
    settle();
    // The second call finds the settings already in the side area. It must neither resize the
    // window nor lose the selected tab, so the checks come after both calls.
    app().displaySettings(true);
    settle();
    EXPECT_EQ(app().settingsViewController()->selectedTabTitle(), "Audio");
    EXPECT_EQ(width(), 900);

    app().closeSideView();
    settle();
    EXPECT_FALSE(app().isSideDisplayed());
    EXPECT_EQ(width(), 320);
    EXPECT_EQ(minimum(), QSize(320, 700));
    EXPECT_EQ(maximum(), QSize(320, 1000));
    // Zooming goes with the wide window: it is on while the side is shown and off again at the
    // fixed width of 320.
    EXPECT_FALSE(app().window()->isZoomEnabled());
    EXPECT_FALSE(app().contactsViewController()->sideLine()->isVisible());
    // Closing takes the settings screen out of the window without destroying it, so the delegate
    // can still hand it out here.
    EXPECT_EQ(app().settingsViewController()->parentWidget(), nullptr);
}

TEST_F(AppDelegateTest, ClosingTheSideWithAConferenceHeldPutsTheConferenceBack) {
    launch();
    showHome();
    // The local pointer keeps the conference alive through the swap, so its parent and its call
    // record can be read at each stage.
    const auto conference = showConferenceInSide();
    EXPECT_EQ(conference->parentWidget(), app().sideView());
    EXPECT_EQ(width(), 930) << "600 + 300 + 30";
    app().displayContactDetails(std::string("someone"));
    settle();
    EXPECT_EQ(app().contactDetailsViewController()->parentWidget(), app().sideView());
    // Another side screen detaches the conference but does not end it. That it is still held is
    // what makes closeSideView() bring it back instead of narrowing the window.
    EXPECT_EQ(conference->parentWidget(), nullptr);

    app().closeSideView();
    settle();
    EXPECT_EQ(conference->parentWidget(), app().sideView());
    EXPECT_TRUE(app().isSideDisplayed());
    // One appearance comes from the first showing and one from the return; the details screen in
    // between adds none.
    EXPECT_EQ(conference->callCount("viewDidAppear"), 2);
}

TEST_F(AppDelegateTest, AConferenceWithoutALoggedInUserIsTheMainScreenUntilItEnds) {
    launch();
    // With a null conference the delegate makes the screen itself and still passes the null on
    // through setConference. No user id is set in this test, so the screen takes the main area.
    app().openConferenceView(nullptr);
    settle();
    const auto conference = app().conferenceViewController();
    ASSERT_TRUE(conference);
    EXPECT_TRUE(log().contains("CONF - opening conference view"));
    EXPECT_EQ(app().currentBaseViewController(), conference);
    EXPECT_EQ(conference->parentWidget(), app().mainView());
    EXPECT_TRUE(app().areas()->mainSpansWindow());
    EXPECT_EQ(app().mainView()->x(), 10);
    // The main view starts at x = 10 and is 20 narrower than the window, which leaves 10 on either
    // side. In the narrow layout it does not span the window.
    EXPECT_EQ(app().mainView()->width(), width() - 20);
    EXPECT_EQ(maximum().width(), 600 + 520);
    EXPECT_THAT(conference->calls(), Contains("setConference"));

    // No home screen was opened in this test, so leaving falls back to the log-in screen and its
    // fixed width of 320.
    conference->leaveConferenceAction();
    settle();
    EXPECT_FALSE(app().conferenceViewController());
    EXPECT_FALSE(app().areas()->mainSpansWindow());
    EXPECT_EQ(app().currentBaseViewController(), app().loginViewController());
    EXPECT_EQ(width(), 320);
}

TEST_F(AppDelegateTest, AConferenceLeftByItsOwnButtonEndsAfterTheClickNotWithinIt) {
    launch();
    showHome();
    // Held by the home and the navigation alone, which both let go of it on leaving.
    const std::weak_ptr<ConferenceViewController> room = showConferenceInSide();
    // The locked pointer is a temporary and is gone at the end of the statement, so the test
    // itself keeps nothing alive. QPointer turns null when the button is destroyed, which the last
    // check relies on.
    QPointer<QPushButton> leave = room.lock()->findChild<QPushButton*>("leaveButton");
    ASSERT_TRUE(leave);

    // click() runs the handlers before it returns, with the button still on the call stack. The
    // delegate lets go of the conference at once, but the object has to outlive the click;
    // destroying it inside the handler would delete the button in use.
    leave->click();
    EXPECT_FALSE(room.expired());
    EXPECT_FALSE(app().conferenceViewController());
    EXPECT_FALSE(app().isSideDisplayed());
    settle();
    // Further turns of the event loop drop the last reference, and the button goes with its
    // screen.
    EXPECT_TRUE(room.expired());
    EXPECT_FALSE(leave);
}

TEST_F(AppDelegateTest, AMaximiseWhileTheSideIsShownClosesTheSideInstead) {
    launch();
    showHome();
    app().displaySettings(true);
    settle();
    ASSERT_TRUE(app().isSideDisplayed());
    app().window()->showMaximized();
    // The change of window state reaches the application through the event loop, so the test waits
    // for the side to close instead of checking straight after showMaximized().
    ASSERT_TRUE(processEventsUntil([&] { return !app().isSideDisplayed(); }, 2s));
    settle();
    // The request to maximise is used up by closing the side: the window ends in its normal state
    // at 320, not maximised at some other width.
    EXPECT_FALSE(app().window()->isMaximized());
    EXPECT_EQ(width(), 320);
}

TEST_F(AppDelegateTest, LiveResizeNotificationsComeFromADebounceOfResizeEvents) {
    auto settings = ombrel::ui::UiSettings::current();
    // The settle time is how long resizing must pause before endResize is sent. It is set ahead of
    // launch() and kept short so that the test need not wait long.
    settings.liveResizeSettle = 30ms;
    setUiSettings(settings);
    launch();
    QObject observer;
    std::vector<std::string> heard;
    for (const char* name : {"beginResize", "didResize", "endResize"}) {
        ombrel::ui::NotificationCenter::defaultCenter().addObserver(
            &observer, name, [&heard, name] { heard.push_back(name); });
    }
    // The resizes of the start-up end first.
    processEventsUntil([] { return false; }, 100ms);
    // The 100 ms wait above is longer than the 30 ms settle time, so a resize sequence from
    // start-up has ended and its names can be dropped.
    heard.clear();
    // The event turn after each resize keeps the two as separate events. The second has to follow
    // within 30 ms; after a longer gap endResize would come between them and the list below would
    // differ.
    app().window()->resize(320, 710);
    processEvents();
    app().window()->resize(320, 720);
    processEvents();
    ASSERT_TRUE(processEventsUntil([&] { return !heard.empty() && heard.back() == "endResize"; }));
    // The first resize gives beginResize and didResize, the second gives didResize alone because
    // the sequence is still open, and the quiet time after it gives endResize.
    EXPECT_THAT(heard, ElementsAre("beginResize", "didResize", "didResize", "endResize"));
}

TEST_F(AppDelegateTest, TheDockMenuIsMadeOnceWithItsTwoEntriesAndSitsOnTheTray) {
    // The tray is replaced before launch(), which copies the pointer into the desktop it hands to
    // the delegate. A later replacement would not reach the application.
    trayIcon = std::make_shared<ombrel::testing::FakeTrayIcon>(true);
    launch();
    QMenu* menu = app().applicationDockMenu();
    ASSERT_NE(menu, nullptr);
    // Asking again must return the same menu, since the tray keeps a pointer to it.
    EXPECT_EQ(app().applicationDockMenu(), menu);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "Log out");
    EXPECT_EQ(menu->actions()[1]->text(), "Show window");
    EXPECT_EQ(trayIcon->menu(), menu);
    app().window()->hide();
    // A click on the tray icon brings back a hidden window, so the icon is a way in and not just a
    // holder for the menu.
    trayIcon->click();
    EXPECT_TRUE(app().window()->isVisible());
}

TEST_F(AppDelegateTest, StatusBarOnlyModeShowsTheStatusMenuAndHasNoDockMenu) {
    // The mode is read at start-up. With it the tray carries the status menu, and the dock menu is
    // null, so callers of applicationDockMenu() must expect null.
    settings.statusBarOnly = true;
    trayIcon = std::make_shared<ombrel::testing::FakeTrayIcon>(true);
    launch();
    EXPECT_EQ(app().applicationDockMenu(), nullptr);
    EXPECT_TRUE(trayIcon->isVisible());
    EXPECT_EQ(trayIcon->showCount(), 1);
    EXPECT_EQ(trayIcon->menu(), app().statusMenu());
    EXPECT_FALSE(trayIcon->icon().isNull()) << "the statusBar image";
    std::vector<QString> entries;
    for (QAction* action : app().statusMenu()->actions()) {
        entries.push_back(action->text());
    }
    // Contains leaves room for other entries, so adding one to the status menu does not break this
    // test, unlike the dock menu, whose size is checked.
    EXPECT_THAT(entries, Contains("Show window"));
    EXPECT_THAT(entries, Contains("Quit Ombrel"));
}

TEST_F(AppDelegateTest, WithoutATrayStatusBarOnlyModeShowsTheWindowAndSaysSo) {
    settings.statusBarOnly = true;
    // The fixture's tray is an unavailable one and the window option is off. Without the fallback
    // the application would run with nothing on the screen to reach it by.
    container().object<SettingsService>()->setShowWindowAtStartup(false);
    launch();
    EXPECT_TRUE(log().contains("No system tray"));
    EXPECT_TRUE(app().window()->isVisible());
    EXPECT_EQ(trayIcon->showCount(), 0);
    EXPECT_EQ(app().applicationDockMenu(), nullptr);
}

// No fixture is needed because the view stands alone, but as a widget it still requires an
// existing QApplication.
TEST(KTMenuItemViewTest, TheIconSitsCentredAboveTheTitleOrLeftOfIt) {
    KTMenuItemView above(QRect(0, 0, 100, 60), KTMenuItemView::Layout::IconAboveTitle);
    // The 30 by 22 icon is centred at (100 - 30) / 2 = 35. Its y of 0 counts from the bottom,
    // which in Qt's top-down coordinates is 60 - 22 = 38.
    EXPECT_EQ(above.internalImageView()->geometry(), QRect(35, 38, 30, 22)) << "bottom-up y = 0";
    EXPECT_EQ(above.internalButton()->geometry(), QRect(0, 0, 100, 60));
    EXPECT_EQ(above.internalLabel()->font().pointSize(), 12);
    KTMenuItemView left(QRect(0, 0, 200, 30), KTMenuItemView::Layout::IconLeftOfTitle);
    EXPECT_EQ(left.internalImageView()->geometry().x(), 5);
    EXPECT_EQ(left.internalLabel()->geometry().x(), 45);
    EXPECT_EQ(left.internalLabel()->font().pointSize(), 17);

    int clicks = 0;
    above.setImageSize(QSizeF(40, 20));
    above.setTitle("Status", QPixmap(), [&] { ++clicks; });
    // A new image size moves the icon again: (100 - 40) / 2 = 30. The null pixmap given with the
    // title has no influence on this.
    EXPECT_EQ(above.internalImageView()->geometry().x(), 30);
    EXPECT_EQ(above.internalLabel()->text(), "Status");
    above.internalButton()->click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(AppDelegateTest, TheNotificationButtonAcceptsTheRequestAndEveryActivationRemovesIt) {
    launch();
    showHome();
    auto list = app().contactsViewController()->contactsListViewController();
    list->createSystemNotificationWithNickName("Eve");
    ASSERT_EQ(notifier->delivered().size(), 1u);
    EXPECT_EQ(notifier->delivered()[0].informativeText, "from Eve");
    EXPECT_EQ(notifier->delivered()[0].subtitle, "Invitation request");
    EXPECT_EQ(notifier->delivered()[0].actionButtonTitle, "Accept");
    const auto sound = soundPlayer->sound("ombrel_notifications_invitations");
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->playedOn().size(), 1u);

    // The notifier numbers deliveries from 1, so this is Eve's notification and 2 below is Bob's.
    notifier->activate(1, platform::notifications::ActivationType::ActionButtonClicked);
    EXPECT_THAT(list->calls(), Contains("repliedToInvitationWithResponse:YES"));
    EXPECT_THAT(notifier->removed(), ElementsAre(1u));
    EXPECT_TRUE(log().contains("Dismiss notif"));
    EXPECT_TRUE(notificationCenter->deliveredNotifications().empty());

    // The reply to Eve is still on record. Without clearing it the Not(Contains(...)) check below
    // would fail although Bob's request was left alone.
    list->clearCalls();
    list->createSystemNotificationWithNickName("Bob");
    notifier->activate(2, platform::notifications::ActivationType::ContentsClicked);
    // A click on the contents removes the notification but answers nothing; acceptance is tied to
    // the action button.
    EXPECT_THAT(list->calls(), Not(Contains("repliedToInvitationWithResponse:YES")));
    EXPECT_THAT(notifier->removed(), ElementsAre(1u, 2u));
}

TEST_F(AppDelegateTest, SleepWakeAndPowerOffReachTheHomeScreen) {
    launch();
    power->sleep();  // before any home screen: nothing to tell
    showHome();
    const auto home = app().contactsViewController();
    // The calls made while the home screen appeared include restorePresenceState, which a wake
    // also causes, so they are cleared to leave the power events alone in the record.
    home->clearCalls();
    power->sleep();
    power->wake();
    EXPECT_TRUE(app().needsToReconnect());
    // The home screen had left the budget at 0. Waking refills it to 5 and puts the delay back to
    // 5, and marks a reconnection as due without sending it.
    EXPECT_EQ(app().reconnectTries(), 5);
    EXPECT_EQ(app().reconnectTime(), 5);
    power->powerOff();
    // The order matters here: the three calls belong to sleep, wake and power-off in turn.
    EXPECT_THAT(home->calls(), ElementsAre("goesToSleep", "restorePresenceState", "savePresence"));
}

TEST_F(AppDelegateTest, TheRealLogindAdapterBringsSleepAndPowerOffWhileItsInhibitorHoldsBack) {
    ombrel::testing::PrivateBus bus;
    // The test needs a bus of its own and is skipped, not failed, where none can be started.
    if (!bus.isRunning()) {
        GTEST_SKIP() << "no private D-Bus: " << bus.why().toStdString();
    }
    ombrel::testing::FakeLogin1 login1;
    ASSERT_TRUE(login1.serveOn(bus.connect(QStringLiteral("login1"))));
    auto logind =
        std::make_shared<platform::power::LogindPowerEvents>(bus.connect(QStringLiteral("client")));
    // This member is what launch() passes on. Setting it afterwards, or changing `power` instead,
    // would leave the application on the fake.
    powerEvents = logind;
    launch();
    showHome();
    const auto home = app().contactsViewController();
    home->clearCalls();
    // The inhibitor is taken during start-up, before a sleep is announced; it is what gives the
    // handler time to run.
    EXPECT_EQ(login1.inhibitorsHeld(), 1);

    login1.announceSleep(true);
    ASSERT_TRUE(processEventsUntil([&] { return home->callCount("goesToSleep") == 1; }));
    // Had the inhibitor been released before the handler ran, the machine could sleep with the
    // presence work undone; had it been kept, it would hold the sleep back until its delay ran
    // out.
    EXPECT_EQ(login1.inhibitorsHeld(), 0) << "released once the handler has run";
    login1.announceSleep(false);
    ASSERT_TRUE(processEventsUntil([&] { return home->callCount("restorePresenceState") == 1; }));
    // The wake takes a fresh inhibitor, so the next sleep or shutdown is held back again.
    EXPECT_EQ(login1.inhibitorsHeld(), 1);
    login1.announceShutdown(true);
    ASSERT_TRUE(processEventsUntil([&] { return home->callCount("savePresence") == 1; }));
    ASSERT_TRUE(processEventsUntil([&] { return login1.inhibitorsHeld() == 0; }));
}

TEST_F(AppDelegateTest, NetworkLossLeavesTheConferenceAndShowsTheLogInScreenWithNoNetwork) {
    launch();
    // The network is reported present first, so that the later report is a loss and not the state
    // the application started in.
    reachability->report(true);
    settle();
    showHome();
    const auto conference = showConferenceInSide();
    recordedLogin()->clearCalls();

    reachability->report(false);
    settle();
    EXPECT_FALSE(app().isReachable().value());
    // The local pointer keeps the conference readable here, although the delegate has already let
    // go of it.
    EXPECT_THAT(conference->calls(), Contains("leaveConferenceAction"));
    EXPECT_FALSE(app().conferenceViewController());
    const auto login = recordedLogin();
    EXPECT_EQ(app().currentBaseViewController(), login);
    EXPECT_EQ(login->errorText(), "No network connection. Ombrel reconnects when it is back.");
    ASSERT_NE(login->myPopupOver(), nullptr);
    EXPECT_EQ(login->myPopupOver()->titlePopup()->text(), "Network error");
    EXPECT_THAT(login->calls(), Contains("syncLogout"));
    EXPECT_TRUE(app().needsToReconnect());
    EXPECT_FALSE(app().isSideDisplayed());

    // The loss set the mark for a reconnection; the return uses it up, sends a single reconnect
    // and clears the error text.
    reachability->report(true);
    settle();
    EXPECT_EQ(login->callCount("reconnect"), 1);
    EXPECT_FALSE(app().needsToReconnect());
    EXPECT_EQ(login->errorText(), "");
}

TEST_F(AppDelegateTest, AReturnWithoutALossOrAWakeAloneSendsNoReconnection) {
    launch();
    // This is the first report of a network, with no loss or wake before it, so no reconnection is
    // due.
    reachability->report(true);
    settle();
    EXPECT_EQ(recordedLogin()->callCount("reconnect"), 0);
    power->wake();
    settle();
    EXPECT_EQ(recordedLogin()->callCount("reconnect"), 0);
    // The network was already reported present, yet the repeated report counts: the wake has set
    // the mark, and the report is what acts on it.
    reachability->report(true);
    settle();
    EXPECT_EQ(recordedLogin()->callCount("reconnect"), 1) << "after a wake";
}

TEST_F(AppDelegateTest, TheHomeScreenOffersLogOutAndQuit) {
    launch();
    showHome();
    auto* logoutButton = app().contactsViewController()->findChild<QPushButton*>("logoutButton");
    ASSERT_NE(logoutButton, nullptr);
    logoutButton->click();
    settle();
    EXPECT_EQ(app().currentBaseViewController(), app().loginViewController());
    EXPECT_THAT(recordedLogin()->calls(), Contains("logout"));
    EXPECT_FALSE(app().contactsViewController()) << "released by unload";

    // Logging out released the old home screen and its buttons. A new one is made here, so the
    // quit button is looked up afresh and the earlier button pointer must not be used again.
    showHome();
    app().contactsViewController()->findChild<QPushButton*>("quitButton")->click();
    // Quitting logs out first and terminates later, so the count is waited for. The fixture's
    // terminate adds to a counter and leaves the test process running.
    ASSERT_TRUE(processEventsUntil([&] { return terminations == 1; }));
    EXPECT_FALSE(app().window()->isVisible());
    EXPECT_THAT(recordedLogin()->calls(), Contains("syncLogout"));
}

}  // namespace

// Not a check: with OMBREL_APP_SCREENSHOTS naming a folder, and on a real X server
// (xvfb-run with QT_QPA_PLATFORM=xcb), the window at its three sizes, the
// reconnection and network-error popups and the status menu, for looking at.
TEST_F(AppDelegateTest, Screenshots) {
    const char* folder = std::getenv("OMBREL_APP_SCREENSHOTS");
    if (folder == nullptr) {
        GTEST_SKIP() << "OMBREL_APP_SCREENSHOTS names no folder";
    }
    // The picture is taken from the screen, not rendered from the widget, so it includes the
    // window frame and whatever lies on top. That is why the extra 300 ms are given for painting.
    // A folder that does not exist makes save() fail and is reported under the picture's name.
    auto shoot = [&](QWidget& widget, const char* name) {
        settle();
        processEventsUntil([] { return false; }, 300ms);
        const QRect area = widget.frameGeometry();
        const QPixmap shot =
            widget.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(folder) + "/" + name + ".png")) << name;
    };
    launch();
    app().window()->move(20, 20);
    shoot(*app().window(), "window-login-320");

    app().openConferenceView(nullptr);
    settle();
    // 900 lies within the width allowed for a conference in the main area, which goes up to 600 +
    // 520 = 1120.
    app().window()->resize(900, 760);
    shoot(*app().window(), "window-conference-main");
    app().conferenceViewController()->leaveConferenceAction();
    settle();

    showHome();
    app().displayContactDetails(std::string("8A1F3C2B-7D6E-4B5A-9C8D-1E2F3A4B5C6D"));
    shoot(*app().window(), "window-side-900");
    app().closeSideView();
    settle();

    app().connectionDidBeginWithType(8);
    shoot(*app().window(), "popup-reconnecting");

    // The return is reported before the loss so that the second report is a change and brings up
    // the error popup.
    reachability->report(true);
    settle();
    reachability->report(false);
    shoot(*app().window(), "popup-network-error");

    // popup() returns at once, where exec() would block until the menu closes and leave no chance
    // to take the picture. The menu is hidden afterwards to keep it out of the next one.
    app().statusMenu()->popup(QPoint(400, 40));
    shoot(*app().statusMenu(), "status-menu");
    app().statusMenu()->hide();
    QMenu* dock = app().applicationDockMenu();
    dock->popup(QPoint(400, 200));
    shoot(*dock, "dock-menu");
    dock->hide();
}
