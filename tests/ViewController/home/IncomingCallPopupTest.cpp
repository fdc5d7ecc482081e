// The incoming-call popup in the application against the stand-in, logged in as
// alice, with grace among her contacts: its lines for a call and a scheduled call,
// the name that waits for the contacts, its place on the screen, its ring on the
// ringing output, its time-out that answers nothing, its close, and the keyboard it
// never takes.
#include "ViewController/App/MyWindow.h"
#include "ViewController/Conference/InvitationControllerDelegate.h"
#include "ViewController/Conference/InvitationForConferenceViewController.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Settings/SettingsService.h"
#include "ViewController/Sound/AudioDeviceChoice.h"
#include "core/model/ConferenceInfo.h"
#include "core/model/Contact.h"
#include "core/model/Invitation.h"
#include "core/repositories/ContactRepository.h"
#include "requests/Request.pb.h"
#include "server/ServerScript.h"
#include "tests/ViewController/home/HomeFixture.h"
#include "toolkit/KTGUID.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ombrel::testing::HomeFixture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Popup = InvitationForConferenceViewController;
using Root = OMRequestRoot;

// The answers a popup hands on, by name.
class RecordingAnswers final : public InvitationControllerDelegate {
  public:
    // The invitation itself isn't kept: tests can tell which answers came and in what order, but
    // not for which call.
    void userDidAcceptInvitation(const std::shared_ptr<Invitation>&) override {
        answers.push_back("accept");
    }
    void userDidDeclineInvitation(const std::shared_ptr<Invitation>&) override {
        answers.push_back("decline");
    }
    void userDidLaterInvitation(const std::shared_ptr<Invitation>&) override {
        answers.push_back("later");
    }
    void userDidIgnoreInvitation(const std::shared_ptr<Invitation>&) override {
        answers.push_back("ignore");
    }
    // Repeats are kept, so an answer handed on twice makes an ElementsAre with one name fail.
    std::vector<std::string> answers;
};

// The popups under test are made straight from the container by show(), not by the home screen, so
// that their answers reach the recorder below. The login supplies the contacts that turn an
// inviter's id into a name.
class IncomingCallPopupTest : public HomeFixture {
  protected:
    // Long enough for the contacts to load while it rings; the time-out's test
    // shortens it.
    IncomingCallPopupTest() { incomingCall->ringingTimeout = 10s; }

    void SetUp() override {
        HomeFixture::SetUp();
        // A failed ASSERT in the base's SetUp leaves only that function. Without this check the
        // login would go on with a fixture that is half set up.
        if (HasFatalFailure()) {
            return;
        }
        befriendAliceAndGrace();
        logInAsAlice();
    }

    // A random conference id makes a new call of each invitation. It carries grace only as an id,
    // so the popup has to find her name in the contacts.
    std::shared_ptr<Invitation> invitationFromGrace(std::int32_t conferenceType = 0) {
        auto invitation = container().object<Invitation>();
        invitation->setConferenceId(KTGUID::random());
        invitation->setInviter(*KTGUID::guidRef(kGraceId));
        auto info = container().object<ConferenceInfo>();
        info->setConferenceType(conferenceType);
        invitation->setConferenceInfo(info);
        return invitation;
    }
    // The invitation and the delegate go in before display(), which opens the window and starts
    // the ring. The popup is returned so that the test can hold on to it and close it.
    std::shared_ptr<Popup> show(const std::shared_ptr<Invitation>& invitation) {
        auto popup = KTBaseViewController::make<Popup>(container());
        popup->setConferenceInvitation(invitation);
        popup->setDelegate(answers);
        popup->display();
        return popup;
    }
    static QString nameLine(Popup& popup) {
        return popup.view()->findChild<QLabel*>("nickNameLabel")->text();
    }
    static QString messageLine(Popup& popup) {
        return popup.view()->findChild<QLabel*>("invitationMessageLabel")->text();
    }
    // Makes the server hold its answer to the contacts request for 300 ms, which opens a gap in
    // which a popup shows with no name yet. It has to be scripted before that request is answered.
    void delayContacts() {
        ombrel::server::RequestAction delay;
        delay.kind = ombrel::server::RequestAction::Kind::Delay;
        delay.delay = 300ms;
        server().script().set(Root::kLoadContactsRequestFieldNumber, delay);
    }

    // One recorder serves all the popups of a test, so a test that shows several must clear it in
    // between.
    std::shared_ptr<RecordingAnswers> answers = std::make_shared<RecordingAnswers>();
};

TEST_F(IncomingCallPopupTest, ACallAndAScheduledCallReadAsSuchWithTheNameOnceTheContactsLoad) {
    struct Case {
        std::int32_t type;
        const char* message;
        const char* name;
    };
    // Types 0 and 1 read alike. Type 2 puts a second line into the same label, so the wait below
    // has to match the name and that line together.
    const Case cases[] = {
        {0, "Incoming call:", "grace"},
        {1, "Incoming call:", "grace"},
        {2, "Scheduled call:", "grace\nScheduling now"},
    };
    delayContacts();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.type);
        auto popup = show(invitationFromGrace(row.type));
        EXPECT_EQ(messageLine(*popup), row.message);
        // Only the first row can count on the gap: once its name has appeared the contacts are
        // loaded, and later popups may have the name at once.
        if (row.type == 0) {
            EXPECT_EQ(nameLine(*popup), "") << "the contacts are still loading";
        }
        ASSERT_TRUE(processEventsUntil([&] { return nameLine(*popup) == row.name; }));
        // The contact is dereferenced unchecked, which the assertion above allows: the name can
        // show only once grace's contact has loaded.
        EXPECT_EQ(popup->avatarViewController()->profile(),
                  container().object<ContactRepository>()->contactWithId(kGraceId)->profile());
        popup->close();
    }
    // Somebody who is not a contact stays nameless.
    auto stranger = invitationFromGrace();
    // Replaces grace with bob, whom the setup doesn't befriend.
    stranger->setInviter(*KTGUID::guidRef(kBobId));
    auto popup = show(stranger);
    // An empty name proves nothing right after the popup shows, since grace's is empty then too.
    // The wait gives a wrong name time to turn up.
    idle();
    EXPECT_EQ(nameLine(*popup), "");
    EXPECT_TRUE(popup->isRinging()) << "it rings all the same";
}

TEST_F(IncomingCallPopupTest, ThePopupStandsBottomRightAndRingsOnTheRingingOutput) {
    // The output has to be chosen before show(), because the ring starts there.
    SettingsService::setString(std::string("ringing-speaker"),
                               std::string(ombrel::ui::kAudioRingingUIDSelectedKey));
    auto popup = show(invitationFromGrace());
    MyWindow* window = popup->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect frame = window->geometry();
    // Both sides use QRect::right(), which is left + width - 1, so the gap is a true 10 pixels. On
    // a 1920 by 1080 screen at the origin the popup ends at 1909 across and, with 50 left below,
    // at 1029 down.
    EXPECT_EQ(frame.right(), screen.right() - 10);
    EXPECT_EQ(frame.bottom(), screen.bottom() - 50);
    EXPECT_EQ(frame.size(), popup->view()->size());

    const auto ring = soundPlayer->sound(Popup::kIncomingCallSound);
    ASSERT_TRUE(ring);
    // One element means the ring was started once and on the chosen output only.
    EXPECT_THAT(ring->playedOn(), ElementsAre("ringing-speaker"));
    EXPECT_TRUE(ring->isPlaying());
    for (const char* answer : {Popup::kDeclineSound, Popup::kLaterSound}) {
        ASSERT_TRUE(soundPlayer->sound(answer)) << answer;
        EXPECT_THAT(soundPlayer->sound(answer)->playedOn(), IsEmpty()) << "loaded, not played";
    }
    popup->close();
    // The sound was fetched before the close, so this looks at the very ring that was playing.
    EXPECT_FALSE(ring->isPlaying());
}

TEST_F(IncomingCallPopupTest, LeftAloneThePopupClosesAfterTheRingingTimeAndAnswersNothing) {
    // Replaces the fixture's 10 seconds, and has to do so before show() starts the ringing.
    incomingCall->ringingTimeout = 200ms;
    auto popup = show(invitationFromGrace());
    ASSERT_TRUE(popup->isRinging());
    // A QPointer turns null when its object is destroyed, so the deletion can be checked below
    // without touching a dangling pointer.
    QPointer<MyWindow> window = popup->window();
    ASSERT_TRUE(processEventsUntil([&] { return !popup->window(); }));
    EXPECT_FALSE(popup->isRinging());
    EXPECT_FALSE(soundPlayer->sound(Popup::kIncomingCallSound)->isPlaying());
    // The popup lets go of its window first; the widget itself may be deleted only in a later pass
    // of the event loop.
    processEvents();
    EXPECT_TRUE(window.isNull()) << "the window is deleted";
    // Leaves time for a stray answer to reach the delegate or the server before the checks that
    // none did.
    idle();
    EXPECT_THAT(answers->answers, IsEmpty());
    // The delegate's silence isn't enough: the server's journal must also show no decline, later
    // or join request.
    for (int kind :
         {Root::kDeclineInvitationRequestFieldNumber, Root::kLaterInvitationRequestFieldNumber,
          Root::kJoinConferenceRequestFieldNumber}) {
        EXPECT_THAT(server().journal().entriesOfKind(kind), IsEmpty()) << kind;
    }
    // A close after the time-out, and a second one, change nothing.
    popup->close();
    popup->close();
    EXPECT_FALSE(popup->window());
    EXPECT_THAT(answers->answers, IsEmpty());
}

TEST_F(IncomingCallPopupTest, EachButtonHandsItsAnswerOnAndOnlyDeclineAndLaterPlayASound) {
    struct Case {
        const char* button;
        const char* answer;
        const char* sound;
    };
    const Case cases[] = {
        {"acceptButton", "accept", nullptr},
        {"declineButton", "decline", Popup::kDeclineSound},
        {"laterButton", "later", Popup::kLaterSound},
        {"buttonClose", "ignore", nullptr},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.button);
        // Without this the recorder would still hold the previous row's answer and ElementsAre
        // would see two.
        answers->answers.clear();
        auto popup = show(invitationFromGrace());
        popup->window()->findChild<QPushButton*>(row.button)->click();
        EXPECT_THAT(answers->answers, ElementsAre(row.answer));
        // No events are processed since the click, so the popup must close and stop its ring
        // within the click itself.
        EXPECT_FALSE(popup->window());
        EXPECT_FALSE(soundPlayer->sound(Popup::kIncomingCallSound)->isPlaying());
        for (const char* sound : {Popup::kDeclineSound, Popup::kLaterSound}) {
            // The null test comes first, as a std::string can't be built from null. For
            // "declineButton" the decline sound must play and the later sound not; for
            // "acceptButton" neither may. In the "laterButton" row the decline sound of the row
            // before must no longer count as playing.
            EXPECT_EQ(soundPlayer->sound(sound)->isPlaying(),
                      row.sound != nullptr && std::string(row.sound) == sound)
                << sound;
        }
    }
}

TEST_F(IncomingCallPopupTest, ASpaceTypedInTheMainWindowWhileThePopupShowsAnswersNothing) {
    app().window()->activateWindow();
    // The named part is a wrapper; the keyboard focus sits on the QLineEdit inside it.
    auto* status = qobject_cast<QLineEdit*>(part<NSTextFieldColor>("statusTextField")->textfield());
    QTest::mouseClick(status, Qt::LeftButton);
    // If the field never had the focus, the rest would not show that the popup leaves it alone.
    ASSERT_TRUE(processEventsUntil([&] { return status->hasFocus(); }));

    auto popup = show(invitationFromGrace());
    // Window activation travels through events, so a popup that did take the keyboard might show
    // it only after these passes.
    processEvents();
    processEvents();
    EXPECT_EQ(QApplication::activeWindow(), app().window()) << "the popup takes no keyboard";
    for (const char* name : {"acceptButton", "declineButton", "laterButton", "buttonClose"}) {
        EXPECT_EQ(popup->window()->findChild<QPushButton*>(name)->focusPolicy(), Qt::NoFocus);
    }
    // The keys go to whatever has the focus now. Sent straight to the status field, they would
    // arrive there even if the popup had taken the focus.
    QWidget* typedInto = QApplication::focusWidget();
    ASSERT_NE(typedInto, nullptr);
    EXPECT_NE(typedInto->window(), popup->window());
    // In Qt, Space presses a focused button and Return a dialog's default one, so both are tried.
    QTest::keyClick(typedInto, Qt::Key_Space);
    QTest::keyClick(typedInto, Qt::Key_Return);
    EXPECT_THAT(answers->answers, IsEmpty());
    EXPECT_TRUE(popup->window());
    EXPECT_EQ(status->text(), " ") << "the space went where the user typed";
}

}  // namespace
