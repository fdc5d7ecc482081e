// The bus events: their type names, the notification texts, and followers that
// change the model being called on the main thread.
#include "core/connection/events/ActivitiesClearedMonitorEvent.h"
#include "core/connection/events/AuthenticatedMonitorEvent.h"
#include "core/connection/events/AutoLogoutMonitorEvent.h"
#include "core/connection/events/ConferenceInvitationEvent.h"
#include "core/connection/events/ConferenceJoinedMonitorEvent.h"
#include "core/connection/events/ConferenceLeftMonitorEvent.h"
#include "core/connection/events/ConnectedMonitorEvent.h"
#include "core/connection/events/ConnectingMonitorEvent.h"
#include "core/connection/events/ConnectionClosedMonitorEvent.h"
#include "core/connection/events/ConnectionClosingMonitorEvent.h"
#include "core/connection/events/ContactInvitationEvent.h"
#include "core/connection/events/ContactInvitationMonitorEvent.h"
#include "core/connection/events/ContactInvitedMonitorEvent.h"
#include "core/connection/events/ContactsMatchedMonitorEvent.h"
#include "core/connection/events/ContactsSuggestionEvent.h"
#include "core/connection/events/ContactsSyncInProgressMonitorEvent.h"
#include "core/connection/events/EventsClearedMonitorEvent.h"
#include "core/connection/events/ExternalAuthenticationRequiredMonitorEvent.h"
#include "core/connection/events/GroupDeletedMonitorevent.h"
#include "core/connection/events/InvitationSentMonitorEvent.h"
#include "core/connection/events/MainQueueEventFollower.h"
#include "core/connection/events/MediaConnectionClosedMonitorEvent.h"
#include "core/connection/events/MediaConnectionClosingMonitorEvent.h"
#include "core/connection/events/UserLogoutMonitorEvent.h"
#include "platform/runloop/ScopedMainQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Pins down the strings and values that listeners of the event bus depend on. Bus listeners
// register under a type name and the bus matches that name exactly, so the first tests fix the
// names and show what a difference in case does. The business events are checked through their
// base class for the displayed text and the dictionary of arguments. The last test sends events
// from another thread through MainQueueEventFollower and runs the main queue by hand, so it
// decides when deliveries happen.
TEST(MonitorEventsTest, EveryEventIsKnownByItsExactClassName) {
    const std::vector<std::pair<std::string_view, std::string_view>> types = {
        {ConnectingMonitorEvent::classEventType(), "ConnectingMonitorEvent"},
        {ConnectedMonitorEvent::classEventType(), "ConnectedMonitorEvent"},
        {ConnectionClosingMonitorEvent::classEventType(), "ConnectionClosingMonitorEvent"},
        {ConnectionClosedMonitorEvent::classEventType(), "ConnectionClosedMonitorEvent"},
        {AuthenticatedMonitorEvent::classEventType(), "AuthenticatedMonitorEvent"},
        {UserLogoutMonitorEvent::classEventType(), "UserLogoutMonitorEvent"},
        {ExternalAuthenticationRequiredMonitorEvent::classEventType(),
         "ExternalAuthenticationRequiredMonitorEvent"},
        {MediaConnectionClosedMonitorEvent::classEventType(), "MediaConnectionClosedMonitorEvent"},
        {MediaConnectionClosingMonitorEvent::classEventType(),
         "MediaConnectionClosingMonitorEvent"},
        {ContactsSyncInProgressMonitorEvent::classEventType(),
         "ContactsSyncInProgressMonitorEvent"},
        {ContactsMatchedMonitorEvent::classEventType(), "ContactsMatchedMonitorEvent"},
        {GroupDeletedMonitorevent::classEventType(), "GroupDeletedMonitorevent"},
        {EventsClearedMonitorEvent::classEventType(), "EventsClearedMonitorEvent"},
        {ActivitiesClearedMonitorEvent::classEventType(), "ActivitiesClearedMonitorEvent"},
        {ConferenceJoinedMonitorEvent::classEventType(), "ConferenceJoinedMonitorEvent"},
        {ConferenceLeftMonitorEvent::classEventType(), "ConferenceLeftMonitorEvent"},
        {ContactInvitedMonitorEvent::classEventType(), "ContactInvitedMonitorEvent"},
        {ContactInvitationMonitorEvent::classEventType(), "ContactInvitationMonitorEvent"},
        {InvitationSentMonitorEvent::classEventType(), "InvitationSentMonitorEvent"},
        {AutoLogoutMonitorEvent::classEventType(), "AutoLogoutMonitorEvent"},
        {ContactInvitationEvent::classEventType(), "ContactInvitationEvent"},
        {ContactsSuggestionEvent::classEventType(), "ContactsSuggestionEvent"},
        {ConferenceInvitationEvent::classEventType(), "ConferenceInvitationEvent"},
    };
    for (const auto& [type, name] : types) {
        EXPECT_EQ(type, name);
    }
    // The loop above covers the static name; reading it through the base class checks that the
    // virtual eventType gives the same string for an instance.
    GroupDeletedMonitorevent event(nullptr);
    EXPECT_EQ(static_cast<const KTEvent&>(event).eventType(), "GroupDeletedMonitorevent");
}

// Notes the type name of each event it is given. It takes no lock, so read types when no delivery
// can be running.
class RecordingFollower : public KTEventBusDelegate {
  public:
    void eventBus(KTEventBus&, const std::shared_ptr<const KTEvent>& event) override {
        types.emplace_back(event->eventType());
    }
    std::vector<std::string> types;
};

TEST(MonitorEventsTest, AFollowerRegisteredWithTheWrongCaseNeverHearsTheGroupEvent) {
    KTEventBus bus;
    auto follower = std::make_shared<RecordingFollower>();
    // The event's own name ends in "Monitorevent" with a small e, so this key differs from it by
    // one letter. Registering with classEventType() instead of a literal avoids such a mismatch.
    bus.addListener(follower, "GroupDeletedMonitorEvent");
    bus.publishEvent(std::make_shared<GroupDeletedMonitorevent>(nullptr));
    EXPECT_TRUE(follower->types.empty());
}

TEST(MonitorEventsTest, ExternalAuthenticationKeepsTheParametersInServerOrder) {
    ExternalAuthenticationRequiredMonitorEvent event(
        3, {{"client_id", "c"}, {"redirect_uri", "https://r"}, {"scope", "s"}});
    EXPECT_EQ(event.externalNetwork, 3);
    // An assertion that stops the test, because the next line dereferences the pointer; a
    // parameter that was not supplied gives null, as "state" shows below.
    ASSERT_NE(event.param("redirect_uri"), nullptr);
    EXPECT_EQ(*event.param("redirect_uri"), "https://r");
    EXPECT_EQ(event.param("state"), nullptr);
    EXPECT_EQ(event.params.front().first, "client_id");
}

TEST(BusinessEventsTest, NotificationTexts) {
    const KTGUID inviter = KTGUID::random();
    const KTGUID conference = KTGUID::random();
    // One row for each event and the notification expected from it; name is there to identify the
    // row in a failure message.
    struct Case {
        const char* name;
        std::shared_ptr<BusinessEvent> event;
        // Empty when the event has no text to show, which is not the same as an empty string.
        std::optional<std::string> text;
        // The number expected under "NotifType" in the event's dictionary.
        int kind;
    };
    // The rows pair each normal text with its fallback. With profiles Ann Lee and Bob Ray the
    // suggestion names the first, and with no profiles it has no text. In the first call the
    // inviter is listed second, so "Ann" can be found by matching the inviter's id but not by
    // taking the first participant; when no id matches, the name is left off.
    const std::vector<Case> cases = {
        {"ContactInvitationWithNickName",
         std::make_shared<ContactInvitationEvent>(ContactInvitationEvent::Invitation{"Ann"}),
         "You have an invitation from Ann.", 2},
        {"ContactInvitationWithoutNickName",
         std::make_shared<ContactInvitationEvent>(ContactInvitationEvent::Invitation{}),
         "You have an invitation.", 2},
        {"SuggestionOfTheFirstProfile",
         std::make_shared<ContactsSuggestionEvent>(
             std::vector<ContactsSuggestionEvent::Profile>{{"Ann", "Lee"}, {"Bob", "Ray"}}),
         "Ann Lee just joined Ombrel.", 7},
        {"SuggestionOfNobody",
         std::make_shared<ContactsSuggestionEvent>(std::vector<ContactsSuggestionEvent::Profile>{}),
         std::nullopt, 7},
        {"CallFromAParticipant",
         std::make_shared<ConferenceInvitationEvent>(ConferenceInvitationEvent::Invitation{
             inviter, {{KTGUID::random(), "Bob"}, {inviter, "Ann"}}, conference}),
         "Incoming call: Ann", 1},
        {"CallFromSomeoneNotAmongTheParticipants",
         std::make_shared<ConferenceInvitationEvent>(ConferenceInvitationEvent::Invitation{
             inviter, {{KTGUID::random(), "Bob"}}, conference}),
         "Incoming call", 1},
    };
    for (const Case& c : cases) {
        // Compares two optionals: an empty one equals only another empty one, so a missing text
        // cannot pass for a present one.
        EXPECT_EQ(c.event->displayedMessage(), c.text) << c.name;
        auto values = c.event->userArgsDictionary();
        // The stored type has to be exactly int: any_cast throws on any other type, and at()
        // throws when the key is absent.
        EXPECT_EQ(std::any_cast<int>(values.at("NotifType")), c.kind) << c.name;
    }
    ConferenceInvitationEvent call({inviter, {}, conference});
    // The conference id is stored as text, in the same form that string() gives, and must be a
    // std::string for the cast to succeed.
    EXPECT_EQ(std::any_cast<std::string>(call.userArgsDictionary().at("ConfId")),
              conference.string());
}

TEST(MainQueueEventFollowerTest, AModelFollowerHearsBusEventsOnTheMainThreadInOrder) {
    // Stands in as the main queue for this test; queued work runs when the test calls runUntil or
    // drain.
    platform::ScopedMainQueue mainQueue;
    KTEventBus bus;
    class MainThreadFollower : public KTEventBusDelegate {
      public:
        void eventBus(KTEventBus&, const std::shared_ptr<const KTEvent>& event) override {
            onMainThread.push_back(platform::MainQueue::main()->isMainThread());
            types.emplace_back(event->eventType());
        }
        // Runs parallel to types: entry n tells whether event n was delivered on the main thread.
        std::vector<bool> onMainThread;
        std::vector<std::string> types;
    };
    auto follower = std::make_shared<MainThreadFollower>();
    // The close event is registered first but published second, so the order checked below is that
    // of publishing, not of registration.
    auto closed = MainQueueEventFollower::follow(bus, follower,
                                                 ConnectionClosedMonitorEvent::classEventType());
    auto authenticated =
        MainQueueEventFollower::follow(bus, follower, AuthenticatedMonitorEvent::classEventType());
    // Publishes from a second thread, so a direct delivery would be recorded as off the main
    // thread. The captures by reference hold because the thread is joined before anything leaves
    // scope.
    std::thread publisher([&] {
        bus.publishEvent(
            std::make_shared<AuthenticatedMonitorEvent>(KTGUID::random(), KTGUID::random()));
        bus.publishEvent(std::make_shared<ConnectionClosedMonitorEvent>(std::nullopt, true));
    });
    publisher.join();
    // After the join both events are published, yet the queue has not been run, so nothing may
    // have been recorded.
    EXPECT_TRUE(follower->types.empty()) << "nothing runs on the publisher's thread";
    // Runs the queued deliveries on this thread until both have arrived; the ten seconds only
    // bound a failing run.
    ASSERT_TRUE(mainQueue.queue().runUntil([&] { return follower->types.size() == 2; }, 10s));
    EXPECT_EQ(follower->types, (std::vector<std::string>{"AuthenticatedMonitorEvent",
                                                         "ConnectionClosedMonitorEvent"}));
    EXPECT_EQ(follower->onMainThread, (std::vector<bool>{true, true}));

    // Watches the follower without keeping it alive.
    std::weak_ptr<MainThreadFollower> gone = follower;
    bus.publishEvent(std::make_shared<ConnectionClosedMonitorEvent>(std::nullopt, false));
    // The order matters: the event is published while the follower exists, and the last strong
    // reference goes before the queue is drained, so the delivery finds its target gone. Expiry
    // also shows that the registrations, still in scope, do not own the follower.
    follower.reset();
    mainQueue.queue().drain();
    EXPECT_TRUE(gone.expired()) << "a follower that went is skipped";
}

}  // namespace
