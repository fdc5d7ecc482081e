/*
 * Registers the media factory and the interval settings, lets the base fixture set itself up and
 * then launches the application, so home-screen tests start at a running client. The setting
 * objects are shared pointers, so a test reads and changes the very objects that were registered.
 * The picker and popup helpers work on the widgets of home(), which dereferences the contacts view
 * controller and therefore needs alice logged in first. A second user lives on graceCore_, which
 * is wired at the first logInGrace() and whose session TearDown ends before the base teardown
 * runs.
 */
#include "tests/ViewController/home/HomeFixture.h"

#include "ViewController/Contacts/PresenceListViewCell.h"
#include "ViewController/Contacts/PresenceListViewController.h"
#include "ViewController/Popups/MyPopupOver.h"
#include "core/connection-control/ConnectionController.h"
#include "core/connection/sessions/SessionStore.h"
#include "core/model/ConferenceMediaFactory.h"
#include "requests/Request.pb.h"
#include "tests/core/signalling/CannedServerMedia.h"
#include "tests/core/support/LogInOutcome.h"
#include "tests/server/TestClient.h"
#include "toolkit/KTGUID.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace ombrel::testing {

namespace {

using namespace std::chrono_literals;

}  // namespace

HomeFixture::HomeFixture() {
    serverMedia = std::make_shared<CannedServerMedia>();
    // Short enough for a test to wait a multiple of them: three favourites delays, for example,
    // are 180 ms.
    homeSettings->favoritesHideDelay = 60ms;
    homeSettings->presenceDeselectDelay = 60ms;
    incomingCall->ringingTimeout = 300ms;
}

void HomeFixture::SetUp() {
    // The first registration holds: the core's conferences get these media, and the
    // home screen and the incoming-call popup these intervals, which a test may still
    // change before it shows what reads them.
    container().registerInstance<ConferenceMediaFactory>(
        std::make_shared<ScriptedMediaFactory>(media));
    container().registerInstance(homeSettings);
    container().registerInstance(incomingCall);
    SettingsFixture::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so without this check
    // launch() would run on a half-prepared fixture.
    if (HasFatalFailure()) {
        return;
    }
    launch();
}

void HomeFixture::TearDown() {
    // The flag is set before the log-in is tried, so a refused log-in is cleaned up too, while a
    // test without grace leaves her unwired core untouched.
    if (graceWired_) {
        graceCore_.object<SessionStore>()->endSession();
    }
    SettingsFixture::TearDown();
}

// The value must be in kPresences, whose order gives the row: the third entry is row 2. A value
// outside it would give the row count, one past the last row.
void HomeFixture::pickPresence(std::int32_t presence) {
    part<QPushButton>("presenceButton")->click();
    const auto& rows = PresenceListViewController::kPresences;
    const auto row = std::find(rows.begin(), rows.end(), presence) - rows.begin();
    QTest::mouseClick(home().presenceListViewController()->cellAtRow(static_cast<int>(row)),
                      Qt::LeftButton);
}

// isHidden() tells whether the view itself was hidden, whatever the state of its parents, so the
// answer does not depend on the window being on screen.
bool HomeFixture::homeWaits() {
    MyPopupOver* popup = home().myPopupOver();
    return popup != nullptr && !popup->waitingView()->isHidden();
}

QString HomeFixture::homePopupTitle() {
    MyPopupOver* popup = home().myPopupOver();
    return popup != nullptr && !popup->titlePopup()->isHidden() ? popup->titlePopup()->text()
                                                                : QString();
}

QString HomeFixture::homePopupMessage() {
    MyPopupOver* popup = home().myPopupOver();
    return popup != nullptr && !popup->messageView()->isHidden() ? popup->message()->text()
                                                                 : QString();
}

std::vector<OMPresenceStatus> HomeFixture::presencesSent() {
    std::vector<OMPresenceStatus> sent;
    for (const auto& entry :
         server().journal().entriesOfKind(OMRequestRoot::kUpdatePresenceRequestFieldNumber)) {
        sent.push_back(
            entry.request.GetExtension(OMRequestRoot::update_presence_request).presence_status());
    }
    return sent;
}

bool HomeFixture::logInGrace() {
    // Repeated log-ins reuse the core and its first registrations.
    if (!graceWired_) {
        graceCore_.registerInstance<ConferenceMediaFactory>(
            std::make_shared<ScriptedMediaFactory>(graceMedia));
        graceCore_.registerInstance<ombrel::ui::SoundPlayer>(graceSounds);
        wireCore(graceCore_);
        graceWired_ = true;
    }
    auto outcome = std::make_shared<LogInOutcome>();
    // A refused start returns at once, without waiting for an outcome.
    if (!graceCore_.object<ConnectionController>()->loginWithUsername(kGraceLogin, kGracePassword,
                                                                      outcome)) {
        return false;
    }
    processEventsUntil([&] { return outcome->told(); });
    return outcome->succeeded;
}

// An assertion that fails here leaves this helper but not the test that called it, so a caller
// that depends on the friendship has to check for a fatal failure itself.
void HomeFixture::befriendAliceAndGrace() {
    auto wire = [](const char* id) { return KTGUID::dataWithGUID(*KTGUID::guidRef(id)); };
    TestClient graceClient(server().port());
    ASSERT_TRUE(graceClient.logIn(kGraceLogin, kGracePassword));
    ASSERT_TRUE(graceClient.request([&](OMRequest& request) {
        request.MutableExtension(OMRequestRoot::contact_subscription_request)
            ->set_contact_id(wire(kAliceId));
    }));
    TestClient aliceClient(server().port());
    ASSERT_TRUE(aliceClient.logIn(kAliceLogin, kAlicePassword));
    ASSERT_TRUE(aliceClient.request([&](OMRequest& request) {
        request.MutableExtension(OMRequestRoot::accept_contact_subscription_request)
            ->set_contact_id(wire(kGraceId));
    }));
}

}  // namespace ombrel::testing
