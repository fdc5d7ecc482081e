/*
 * Runs the logind power adapter and the freedesktop notifier against fake services on a D-Bus
 * daemon that each test starts for itself. The adapter and the service get separate named
 * connections, so their calls and signals pass through the daemon. Signals arrive asynchronously,
 * so the tests turn the event loop with processEventsUntil before they check what the handlers
 * recorded. Where no daemon can be started, the tests are skipped instead of failing.
 */
#include "platform/notifications/FreedesktopNotifier.h"
#include "platform/power/LogindPowerEvents.h"
#include "tests/ViewController/app/FakeLogin1.h"
#include "tests/ViewController/app/PrivateBus.h"
#include "tests/ViewController/app/TestNotificationService.h"
#include "tests/ViewController/support/UiTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using ombrel::testing::FakeLogin1;
using ombrel::testing::PrivateBus;
using ombrel::testing::TestNotificationService;
using platform::notifications::ActivationType;
using platform::notifications::FreedesktopNotifier;
using platform::power::LogindPowerEvents;
using platform::power::PowerDelay;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

class DesktopAdaptersTest : public ombrel::testing::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        if (!bus.isRunning()) {
            GTEST_SKIP() << "no private D-Bus: " << bus.why().toStdString();
        }
    }

    // Held by the base fixture so that it outlives whatever is put on it: a test's locals and a
    // derived fixture's members are destroyed before it.
    PrivateBus bus;
};

TEST_F(DesktopAdaptersTest, WithoutLogindNothingIsFollowedAndThatIsLoggedOnce) {
    LogindPowerEvents events(bus.connect(QStringLiteral("client")));
    bool called = false;
    events.start(
        {[&](auto) { called = true; }, [&] { called = true; }, [&](auto) { called = true; }});
    // The second start, with no handlers at all, meets the same absent service, and the count
    // below stays at 1 only if it logs nothing more.
    events.start({});
    int lines = 0;
    for (const auto& line : log().lines()) {
        lines += line.text.find("logind is not on the bus") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(lines, 1);
    EXPECT_FALSE(events.holdsInhibitor());
    EXPECT_FALSE(called);
}

TEST_F(DesktopAdaptersTest, SleepWakeAndPowerOffReachTheHandlersWhileADelayInhibitorHoldsBack) {
    FakeLogin1 login1;
    ASSERT_TRUE(login1.serveOn(bus.connect(QStringLiteral("login1"))));
    LogindPowerEvents events(bus.connect(QStringLiteral("client")));
    std::vector<std::string> calls;
    std::shared_ptr<PowerDelay> keptAtPowerOff;
    // No count can be -1, so a handler that never ran is told apart from one that saw 0
    // inhibitors.
    int heldDuringSleep = -1;
    // The sleep handler leaves its delay unnamed, so that reference ends when it returns. The
    // power-off handler moves its delay out, which keeps it alive after the call.
    events.start({[&](std::shared_ptr<PowerDelay>) {
                      calls.push_back("sleep");
                      heldDuringSleep = login1.inhibitorsHeld();
                  },
                  [&] { calls.push_back("wake"); },
                  [&](std::shared_ptr<PowerDelay> delay) {
                      calls.push_back("power-off");
                      keptAtPowerOff = std::move(delay);
                  }});
    // No events are processed between start() and these checks, so the inhibitor must already be
    // taken when start() returns.
    EXPECT_EQ(login1.inhibitorsTaken(), 1);
    EXPECT_EQ(login1.inhibitorsHeld(), 1);
    EXPECT_THAT(login1.lastInhibit(), ElementsAre("sleep:shutdown", "Ombrel",
                                                  "Logging out of the session server", "delay"));

    login1.announceSleep(true);
    ASSERT_TRUE(processEventsUntil([&] { return calls.size() == 1; }));
    EXPECT_EQ(heldDuringSleep, 1) << "the system waits while the handler runs";
    EXPECT_EQ(login1.inhibitorsHeld(), 0) << "and goes once it has run";

    login1.announceSleep(false);
    ASSERT_TRUE(processEventsUntil([&] { return calls.size() == 2; }));
    EXPECT_EQ(login1.inhibitorsTaken(), 2) << "a new inhibitor for the next sleep";
    EXPECT_EQ(login1.inhibitorsHeld(), 1);

    login1.announceShutdown(true);
    ASSERT_TRUE(processEventsUntil([&] { return calls.size() == 3; }));
    // This is the inhibitor taken at wake: two were taken, the first pipe has hung up, and the
    // second stays open until the reset below drops the kept reference.
    EXPECT_EQ(login1.inhibitorsHeld(), 1) << "the handler still holds its delay";
    keptAtPowerOff.reset();
    EXPECT_EQ(login1.inhibitorsHeld(), 0);
    EXPECT_THAT(calls, ElementsAre("sleep", "wake", "power-off"));
}

class NotifierTest : public DesktopAdaptersTest {
  protected:
    void SetUp() override {
        DesktopAdaptersTest::SetUp();
        // A skip in the base SetUp returns from that function only; without this check the lines
        // below would go on with a bus that has no address.
        if (IsSkipped()) {
            return;
        }
        ASSERT_TRUE(service.serveOn(bus.connect(QStringLiteral("notifications"))));
        notifier = std::make_unique<FreedesktopNotifier>(bus.connect(QStringLiteral("client")));
        notifier->setHandlers(
            {[this](auto id, ActivationType type) { activations.emplace_back(id, type); },
             [this](auto id) { closes.push_back(id); }});
    }

    // The first string is expected back as the summary, the second and third joined by a newline
    // as the body, and the fourth as the label of the "accept" action.
    static platform::notifications::UserNotification invitationFrom(const std::string& nickname) {
        return {"Ombrel", "Invitation request", "from " + nickname, "Accept"};
    }

    TestNotificationService service;
    std::unique_ptr<FreedesktopNotifier> notifier;
    std::vector<std::pair<uint, ActivationType>> activations;
    std::vector<uint> closes;
};

TEST_F(NotifierTest, TheBodyIsEscapedForAServerThatReadsMarkup) {
    const auto id = notifier->deliver(invitationFrom("<a href='x'>Eve</a> & co"));
    ASSERT_NE(id, 0u);
    ASSERT_EQ(service.shown().size(), 1u);
    const auto shown = service.shown().front();
    EXPECT_EQ(shown.id, id);
    EXPECT_EQ(shown.appName, "Ombrel");
    EXPECT_EQ(shown.summary, "Ombrel");
    // Each special character is escaped exactly once: "<" becomes "&lt;" and not "&amp;lt;", as it
    // would if ampersands were replaced after the others.
    EXPECT_EQ(shown.body,
              "Invitation request\nfrom &lt;a href=&apos;x&apos;&gt;Eve&lt;/a&gt; &amp; co");
    // Actions travel as a flat list of key and label pairs: "default" with an empty label, then
    // "accept" with "Accept".
    EXPECT_THAT(shown.actions, ElementsAre("default", "", "accept", "Accept"));
}

TEST_F(NotifierTest, ABodyForAServerWithoutMarkupGoesAsItStands) {
    // The list leaves out "body-markup", by which a server says that it reads markup, so the tags
    // must arrive unescaped.
    service.setCapabilities({QStringLiteral("actions"), QStringLiteral("body")});
    notifier->deliver(invitationFrom("<b>Eve</b>"));
    ASSERT_EQ(service.shown().size(), 1u);
    EXPECT_EQ(service.shown().front().body, "Invitation request\nfrom <b>Eve</b>");
}

TEST_F(NotifierTest, ActionsAreTypedOnlyForOurNotificationsAndClosesAreHeard) {
    const auto first = notifier->deliver(invitationFrom("Eve"));
    const auto second = notifier->deliver(invitationFrom("Bob"));
    service.invokeAction(first, QStringLiteral("accept"));
    service.invokeAction(second, QStringLiteral("default"));
    // Sent last, so the wait for two activations can end before this one arrives. The
    // processEvents() further down gives it time to show up as an unwanted third.
    service.invokeAction(99, QStringLiteral("accept"));  // someone else's
    ASSERT_TRUE(processEventsUntil([&] { return activations.size() == 2; }));

    notifier->remove(first);
    service.dismiss(second);
    ASSERT_TRUE(processEventsUntil([&] { return closes.size() == 2; }));
    processEvents();
    EXPECT_THAT(activations, ElementsAre(std::pair{first, ActivationType::ActionButtonClicked},
                                         std::pair{second, ActivationType::ContentsClicked}));
    EXPECT_THAT(service.closeRequests(), ElementsAre(first));
    // Only the first close was asked for by the client; the second began at the service. They take
    // different routes, so their order is left open.
    EXPECT_THAT(closes, UnorderedElementsAre(first, second));
}

}  // namespace
