// The unread counters: their load, the server's counter pushes, the recounts after
// a list was cleared, the client's own clear requests as the stand-in records them,
// and increments from another thread among the pushes.
#include "core/managers/BadgeManager.h"
#include "core/model/Badge.h"
#include "core/repositories/BadgeRepository.h"
#include "core/services/BadgeService.h"
#include "core/services/EventService.h"
#include "tests/core/contacts/TwoClientsFixture.h"

#include <chrono>
#include <thread>

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;

TEST(BadgeModelTest, TypesAndValuesFollowTheirTables) {
    EXPECT_EQ(Badge::typeToString(16), "badgetype_ALL");
    EXPECT_EQ(Badge::typeToString(22), "badgetype_meeting");
    EXPECT_EQ(Badge::typeToString(4), "badgetype_invitation_conf");
    const std::pair<std::int32_t, std::int32_t> fromProtocol[] = {{0, 31}, {1, 1}, {2, 2}, {3, 4},
                                                                  {4, 22}, {5, 8}, {6, 31}};
    for (const auto& [protocol, type] : fromProtocol) {
        EXPECT_EQ(Badge::typeFromProtocol(protocol), type) << protocol;
    }
    OMBadgeCounter counter;
    counter.set_badge_counter_type(OM_BADGE_COUNTER_TYPE_MEETINGS);
    counter.set_number(-3);
    auto badge = Badge::fromProtocol(counter);
    EXPECT_EQ(badge->type(), 22);
    EXPECT_EQ(badge->value(), 0);
    EXPECT_EQ(badge->identifier(), KTIdentifierValue(std::string("badgetype_meeting")));
}

class BadgesTest : public TwoClientsFixture {
  protected:
    void SetUp() override {
        TwoClientsFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        badges = alice.object<BadgeService>();
        repository = alice.object<BadgeRepository>();
        manager = alice.object<BadgeManager>();
    }

    void loadBadges() {
        auto waiting = std::make_shared<RecordingRequestDelegate>();
        if (!badges->loadBadgesWithDelegate(waiting)) {
            ASSERT_TRUE(runUntil([&] { return waiting->count() == 1; }));
        }
    }

    std::int32_t valueOf(std::int32_t type) {
        auto badge = repository->badgeOfType(type);
        return badge ? badge->value() : -1;
    }

    // A counter push to alice; a protocol type outside the enumeration goes on
    // the wire as it stands.
    void pushCounters(const std::vector<std::pair<int, int>>& counters) {
        OMPushUp push;
        auto* updated = push.MutableExtension(OMPushUpRoot::badge_counter_updated_push_up);
        for (const auto& [type, number] : counters) {
            OMBadgeCounter counter;
            const std::string wire{'\x08', static_cast<char>(type)};
            ASSERT_TRUE(counter.ParseFromString(wire));
            counter.set_number(number);
            *updated->add_badge_counters() = counter;
        }
        server().pushToUser(wireId(kAliceId), push);
    }

    std::shared_ptr<BadgeService> badges;
    std::shared_ptr<BadgeRepository> repository;
    std::shared_ptr<BadgeManager> manager;
};

TEST_F(BadgesTest, TheLoadAsksForEveryCounterAndTheServiceAnswersByType) {
    auto waiting = std::make_shared<RecordingRequestDelegate>();
    EXPECT_FALSE(badges->loadBadgeFromType(22, waiting));
    ASSERT_TRUE(runUntil([&] { return waiting->count() == 1; }));
    ASSERT_TRUE(waiting->last().succeeded());
    EXPECT_EQ(waiting->last().resultAs<BadgesLoadedResult>()->badges.size(), 6U);

    auto asked =
        server().journal().entriesOfKind(OMRequestRoot::kGetBadgeCounterRequestFieldNumber);
    ASSERT_EQ(asked.size(), 1U);
    const auto& types = asked[0]
                            .request.GetExtension(OMRequestRoot::get_badge_counter_request)
                            .badge_counter_types();
    EXPECT_EQ(std::vector<int>(types.begin(), types.end()), std::vector<int>{0});

    auto meeting = badges->loadBadgeFromType(22, waiting);
    ASSERT_TRUE(meeting);
    EXPECT_EQ(meeting->type(), 22);
    EXPECT_EQ(waiting->count(), 1U);
}

TEST_F(BadgesTest, ACounterPushReplacesTheHeldCounts) {
    loadBadges();
    pushCounters({{3, 7}, {4, 2}, {9, 1}, {1, -3}});
    ASSERT_TRUE(runUntil([&] { return valueOf(Badge::kConferenceInvitation) == 7; }));
    EXPECT_EQ(valueOf(Badge::kMeeting), 2);
    EXPECT_EQ(valueOf(Badge::kAll), 1);  // 9 is no protocol type: the field stays at 0
    EXPECT_EQ(valueOf(Badge::kLiveConference), 0);
}

TEST_F(BadgesTest, ATypeTheLoadDidNotReturnIsNeverCreated) {
    ombrel::server::RequestAction bare;
    bare.kind = ombrel::server::RequestAction::Kind::Bare;
    server().script().set(OMRequestRoot::kGetBadgeCounterRequestFieldNumber, bare);
    loadBadges();
    ASSERT_TRUE(repository->isLoaded());
    pushCounters({{3, 7}});
    manager->notifyBadgeIncremented(Badge::kLiveConference);
    runFor(200ms);
    EXPECT_TRUE(repository->getAllObjects().empty());
}

TEST_F(BadgesTest, TheEventsClearedPushRecountsTheReceivedContactEventsAfterIt) {
    loadBadges();
    bob.contacts->addContact(guid(kAliceId), bob.delegate);
    ASSERT_TRUE(runUntil([&] { return alice.event(kBobId) != nullptr; }));
    const std::int64_t received = std::chrono::duration_cast<std::chrono::milliseconds>(
                                      alice.event(kBobId)->date().time_since_epoch())
                                      .count();

    const std::pair<std::int64_t, std::int32_t> cases[] = {{received - 1000, 1}, {received + 1, 0}};
    for (const auto& [timestamp, count] : cases) {
        pushCounters({{3, 9}});
        ASSERT_TRUE(runUntil([&] { return valueOf(Badge::kConferenceInvitation) == 9; }));
        OMPushUp push;
        push.MutableExtension(OMPushUpRoot::own_events_cleared_push_up)->set_timestamp(timestamp);
        server().pushToUser(wireId(kAliceId), push);
        EXPECT_TRUE(runUntil([&, count = count] {
            return valueOf(Badge::kConferenceInvitation) == count;
        })) << timestamp;
    }
}

TEST_F(BadgesTest, TheOwnClearRequestsCarryTheirTimestampAndTypeAndResetTheInvitations) {
    loadBadges();
    auto events = alice.object<EventService>();
    // With no contact event cached the clear reaches 999 ms.
    std::size_t told = alice.delegate->count();
    events->clearEvents(alice.delegate);
    ASSERT_TRUE(runUntil([&] { return alice.delegate->count() == told + 1; }));

    bob.contacts->addContact(guid(kAliceId), bob.delegate);
    ASSERT_TRUE(runUntil([&] { return alice.event(kBobId) != nullptr; }));
    const std::int64_t latest = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    alice.event(kBobId)->date().time_since_epoch())
                                    .count() +
                                999;
    const std::pair<std::int32_t, int> types[] = {{31, 0}, {22, 4}, {2, 2}};
    for (const auto& [badgeType, protocolType] : types) {
        pushCounters({{3, 5}});
        ASSERT_TRUE(runUntil([&] { return valueOf(Badge::kConferenceInvitation) == 5; }));
        told = alice.delegate->count();
        events->clearEventsOfType(badgeType, alice.delegate);
        EXPECT_TRUE(runUntil([&] {
            return alice.delegate->count() == told + 1 &&
                   valueOf(Badge::kConferenceInvitation) == 0;
        })) << badgeType;
    }

    auto sent = server().journal().entriesOfKind(OMRequestRoot::kClearEventsRequestFieldNumber);
    ASSERT_EQ(sent.size(), 4U);
    const std::pair<std::int64_t, int> expected[] = {
        {999, 1}, {latest, 0}, {latest, 4}, {latest, 2}};
    for (std::size_t at = 0; at < sent.size(); ++at) {
        const auto& clear = sent[at].request.GetExtension(OMRequestRoot::clear_events_request);
        EXPECT_EQ(clear.timestamp(), expected[at].first) << at;
        ASSERT_EQ(clear.badge_counter_types_size(), 1) << at;
        EXPECT_EQ(clear.badge_counter_types(0), expected[at].second) << at;
    }
    for (const auto& outcome : alice.delegate->outcomes()) {
        EXPECT_TRUE(outcome.succeeded());
    }
}

TEST_F(BadgesTest, IncrementsFromAnotherThreadAllLandAmongCounterPushes) {
    loadBadges();
    // A count the load did not give, so that the push is known to have landed.
    pushCounters({{1, 5}});
    ASSERT_TRUE(runUntil([&] { return valueOf(Badge::kLiveConference) == 5; }));
    constexpr int kIncrements = 200;
    std::thread creator([&] {
        for (int i = 0; i < kIncrements; ++i) {
            manager->notifyBadgeIncremented(Badge::kLiveConference);
        }
    });
    for (int number = 1; number <= 20; ++number) {
        pushCounters({{4, number}});
        runFor(5ms);
    }
    creator.join();
    EXPECT_TRUE(runUntil([&] {
        return valueOf(Badge::kLiveConference) == 5 + kIncrements && valueOf(Badge::kMeeting) == 20;
    }));
}

}  // namespace
}  // namespace ombrel::testing
