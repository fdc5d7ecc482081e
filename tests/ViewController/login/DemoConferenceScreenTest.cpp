// The demonstration conference from the log-in screen, in the application as app/
// wires it, against the stand-in over real sockets, with recorded media in place of
// the engine: its introduction, its start under the waiting popup, the conference
// screen as the main screen, its Leave back to the log-in screen, and a creation the
// stand-in refuses.
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Login/LoginViewController.h"
#include "ViewController/Placeholders/ConferenceViewController.h"
#include "ViewController/Popups/MyPopupOver.h"
#include "core/model/ConferenceUser.h"
#include "core/model/DemoConference.h"
#include "core/model/DemoConferenceActivity.h"
#include "core/model/ShortProfile.h"
#include "core/repositories/ConferenceRepository.h"
#include "requests/Request.pb.h"
#include "server/ServerScript.h"
#include "tests/ViewController/login/LoginScreenFixture.h"
#include "tests/core/signalling/ScriptedConferenceMedia.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

using ombrel::testing::LoginScreenFixture;
using ombrel::testing::MediaScript;
using ombrel::testing::ScriptedMediaFactory;
using Popup = LoginViewController::PopupContent;
using Root = OMRequestRoot;

class DemoConferenceScreenTest : public LoginScreenFixture {
  protected:
    void SetUp() override {
        // The first registration holds: the core's conferences get these media.
        container().registerInstance<ConferenceMediaFactory>(
            std::make_shared<ScriptedMediaFactory>(media));
        LoginScreenFixture::SetUp();
        launch();
        reachability->report(true);
        settle();
    }

    LoginViewController& screen() { return *app().loginViewController(); }
    // In the bottom bar, which stands in the window while the screen is shown.
    NSButtonColor* demoButton() { return app().window()->findChild<NSButtonColor*>("demoButton"); }
    NSButtonColor* demoPopupButton(const char* name) {
        return screen().popupContent(Popup::Demo)->findChild<NSButtonColor*>(name);
    }
    QString popupTitle() {
        auto* popup = screen().myPopupOver();
        return popup ? popup->titlePopup()->text() : QString();
    }
    bool waiting() {
        auto* popup = screen().myPopupOver();
        return popup && popup->waitingView()->isVisible();
    }
    bool onLogInScreen() {
        return app().currentBaseViewController() == app().loginViewController();
    }
    bool onConferenceScreen() {
        return app().conferenceViewController() &&
               app().currentBaseViewController() == app().conferenceViewController();
    }
    // The log-in screen's bar in the window's bottom-right corner.
    bool bottomBarShown() {
        auto* bar = app().window()->findChild<QWidget*>("bottomContainer");
        return bar && bar->parentWidget() == app().window() && !bar->isHidden();
    }
    std::shared_ptr<DemoConference> demo() {
        return std::dynamic_pointer_cast<DemoConference>(
            container().object<ConferenceRepository>()->conferenceWithId(
                DemoConference::demoConferenceIdentifier()));
    }
    void startDemo() {
        demoButton()->click();
        ASSERT_EQ(screen().shownPopupContent(), Popup::Demo);
        demoPopupButton("actionDemoPopupButton")->click();
    }

    std::shared_ptr<MediaScript> media = std::make_shared<MediaScript>();
};

TEST_F(DemoConferenceScreenTest, TheIntroductionOpensTitledAndItsCancelSendsNothing) {
    ASSERT_TRUE(demoButton()->isEnabled());
    demoButton()->click();
    ASSERT_EQ(screen().shownPopupContent(), Popup::Demo);
    EXPECT_EQ(popupTitle(), "Welcome to Ombrel");
    EXPECT_FALSE(
        screen().popupContent(Popup::Demo)->findChild<QLabel*>("demoText")->text().isEmpty());

    demoPopupButton("cancelDemoPopupButton")->click();
    EXPECT_EQ(screen().shownPopupContent(), Popup::None);
    EXPECT_EQ(screen().myPopupOver(), nullptr);
    EXPECT_TRUE(onLogInScreen());
    EXPECT_EQ(received(Root::kCreateDemoConferenceRequestFieldNumber), 0u);
}

TEST_F(DemoConferenceScreenTest, TheDemonstrationRunsAsTheMainScreenUntilItsLeave) {
    ASSERT_TRUE(bottomBarShown());
    startDemo();
    EXPECT_EQ(screen().shownPopupContent(), Popup::None);
    EXPECT_TRUE(waiting()) << "the start waits under the waiting popup";
    EXPECT_EQ(screen().myPopupOver()->titleWaiting()->text(), "");

    ASSERT_TRUE(processEventsUntil([&] { return onConferenceScreen(); }));
    settle();
    EXPECT_EQ(screen().myPopupOver(), nullptr);
    EXPECT_FALSE(bottomBarShown());
    EXPECT_EQ(received(Root::kCreateDemoConferenceRequestFieldNumber), 1u);
    EXPECT_EQ(received(Root::kJoinDemoConferenceRequestFieldNumber), 1u);
    EXPECT_NE(DemoConferenceActivity::activityForDemoConference(container())->date(),
              ActivityDate{})
        << "the activity is dated at its first start";

    // The conference screen holds the demonstration, with the stand-in's two voices.
    const auto conference = app().conferenceViewController();
    const auto running = demo();
    ASSERT_TRUE(running);
    EXPECT_EQ(conference->conference(), running);
    EXPECT_EQ(conference->conferenceViewDelegate().get(),
              static_cast<ConferenceViewDelegate*>(&app()));
    ASSERT_TRUE(processEventsUntil([&] { return running->users().size() == 2; }));
    std::set<std::string> nicknames;
    for (const auto& [id, user] : running->users()) {
        nicknames.insert(user->profile()->nickName());
    }
    EXPECT_EQ(nicknames, (std::set<std::string>{"Ada", "Lin"}));

    // Its Leave: the stand-in hears the demonstration's own leave, and the log-in
    // screen is back with its bar.
    conference->findChild<NSButtonColor*>("leaveButton")->click();
    ASSERT_TRUE(processEventsUntil([&] { return onLogInScreen(); }));
    settle();
    EXPECT_FALSE(app().conferenceViewController());
    EXPECT_TRUE(bottomBarShown());
    ASSERT_TRUE(processEventsUntil(
        [&] { return received(Root::kLeaveDemoConferenceRequestFieldNumber) == 1; }));
    EXPECT_TRUE(processEventsUntil([&] { return !demo() && media->liveMedia() == 0; }));

    // A second demonstration of the run starts from the same screen.
    startDemo();
    ASSERT_TRUE(processEventsUntil([&] { return onConferenceScreen(); }));
    EXPECT_EQ(received(Root::kJoinDemoConferenceRequestFieldNumber), 2u);
    app().conferenceViewController()->leaveConferenceAction();
    ASSERT_TRUE(processEventsUntil(
        [&] { return received(Root::kLeaveDemoConferenceRequestFieldNumber) == 2; }));
}

TEST_F(DemoConferenceScreenTest, ARefusedCreationEndsTheWaitWithTheErrorAndTheScreenStaysUsable) {
    ombrel::server::RequestAction refusal;
    refusal.kind = ombrel::server::RequestAction::Kind::Error;
    refusal.error.MutableExtension(OMResponseRoot::not_authorized_error_response)
        ->set_message("scripted");
    refusal.times = 1;
    server().script().set(Root::kCreateDemoConferenceRequestFieldNumber, refusal);

    startDemo();
    ASSERT_TRUE(processEventsUntil([&] { return popupTitle() == "Error"; }));
    EXPECT_FALSE(waiting());
    EXPECT_EQ(screen().myPopupOver()->message()->text(), "An error occurred. Please try again.");
    EXPECT_TRUE(onLogInScreen());
    EXPECT_TRUE(bottomBarShown());
    EXPECT_EQ(received(Root::kJoinDemoConferenceRequestFieldNumber), 0u);
    EXPECT_FALSE(demo());

    // The error's button closes it, and the demonstration can be started again.
    screen().myPopupOver()->button()->click();
    settle();
    EXPECT_EQ(screen().myPopupOver(), nullptr);
    ASSERT_TRUE(demoButton()->isEnabled());
    startDemo();
    ASSERT_TRUE(processEventsUntil([&] { return onConferenceScreen(); }));
    app().conferenceViewController()->leaveConferenceAction();
    ASSERT_TRUE(processEventsUntil(
        [&] { return received(Root::kLeaveDemoConferenceRequestFieldNumber) == 1; }));
}

// Not a check: with OMBREL_APP_SCREENSHOTS naming a folder, and on a real X server
// (xvfb-run with QT_QPA_PLATFORM=xcb), the introduction and the conference screen.
TEST_F(DemoConferenceScreenTest, Screenshots) {
    if (!screenshotFolder()) {
        GTEST_SKIP() << "OMBREL_APP_SCREENSHOTS names no folder";
    }
    app().window()->move(20, 20);
    demoButton()->click();
    shootWindow("login-popup-demo");
    demoPopupButton("actionDemoPopupButton")->click();
    ASSERT_TRUE(processEventsUntil([&] { return onConferenceScreen(); }));
    shootWindow("demo-conference");
    app().conferenceViewController()->leaveConferenceAction();
    ASSERT_TRUE(processEventsUntil(
        [&] { return received(Root::kLeaveDemoConferenceRequestFieldNumber) == 1; }));
}

}  // namespace
