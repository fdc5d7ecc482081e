// What the stand-in keeps of conferences for the history and the unread counters:
// an ended conference stays in each invitee's activities, attended by those who
// told the server they joined and missed by the others; the counters of a request
// for type 0 cover every type, counted from the live conferences and meetings.
#include "pushes/PushDown.pb.h"
#include "tests/server/ConferenceFixture.h"
#include "tests/support/Eventually.h"

#include <chrono>
#include <map>

namespace {

using namespace std::chrono_literals;
using ombrel::testing::ConferenceFixture;
using ombrel::testing::eventually;
using ombrel::testing::TestClient;

class HistoryAndCountersTest : public ConferenceFixture {
  protected:
    void SetUp() override {
        settings.conferenceUnjoinedTimeout = 300ms;
        ConferenceFixture::SetUp();
    }

    static std::map<int, int> counters(TestClient& client) {
        auto response = client.request([](OMRequest& r) {
            r.MutableExtension(OMRequestRoot::get_badge_counter_request)
                ->add_badge_counter_types(OM_BADGE_COUNTER_TYPE_ALL);
        });
        std::map<int, int> counts;
        if (response) {
            for (const auto& counter :
                 response->GetExtension(OMResponseRoot::badge_counter_get_response)
                     .badge_counters()) {
                counts[counter.badge_counter_type()] = counter.number();
            }
        }
        return counts;
    }

    static std::vector<OMEndedConferenceActivity> history(TestClient& client) {
        auto response = client.request(
            [](OMRequest& r) { r.MutableExtension(OMRequestRoot::load_activities_request); });
        if (!response) {
            return {};
        }
        const auto& ended =
            response->GetExtension(OMResponseRoot::activities_loaded_response).ended_conferences();
        return {ended.begin(), ended.end()};
    }
};

TEST_F(HistoryAndCountersTest, CountersComeFromTheLiveStateAndEndedConferencesStayInTheHistory) {
    auto alice = loggedIn(kAliceLogin, kAlicePassword);
    auto bob = loggedIn(kBobLogin, kBobPassword);
    auto carol = loggedIn(kAliceLogin, kAlicePassword);  // a second session of alice
    EXPECT_EQ(counters(*bob)[OM_BADGE_COUNTER_TYPE_LIVE_CONFERENCES], 0);
    EXPECT_EQ(counters(*bob).size(), 6U);

    Created conference = create(*alice, bobId);
    ASSERT_TRUE(bob->waitForPush(OMPushUpRoot::kInvitationReceivedPushUpFieldNumber));
    auto bobs = counters(*bob);
    EXPECT_EQ(bobs[OM_BADGE_COUNTER_TYPE_LIVE_CONFERENCES], 1);
    EXPECT_EQ(bobs[OM_BADGE_COUNTER_TYPE_CONFERENCE_INVITATIONS], 1);
    EXPECT_EQ(bobs[OM_BADGE_COUNTER_TYPE_ALL], 2);
    EXPECT_EQ(counters(*alice)[OM_BADGE_COUNTER_TYPE_CONFERENCE_INVITATIONS], 0);

    // Alice's session tells the server it joined; nobody joins the manager, so the
    // conference ends after the unjoined time.
    alice->sendPush([&](OMPushDown& p) {
        p.MutableExtension(OMPushDownRoot::conference_joined_push_down)
            ->set_conference_id(conference.id);
    });
    ASSERT_TRUE(alice->waitForPush(OMPushUpRoot::kConferenceDestroyedPushUpFieldNumber));
    ASSERT_TRUE(eventually([&] { return history(*bob).size() == 1; }, 5s));

    auto atAlice = history(*carol);
    ASSERT_EQ(atAlice.size(), 1U);
    EXPECT_EQ(atAlice[0].status(), OM_CONFERENCE_STATUS_ATTENDED);
    EXPECT_EQ(atAlice[0].conference_info().conference_id(), conference.id);
    EXPECT_EQ(atAlice[0].participants_size(), 2);
    EXPECT_GT(atAlice[0].timestamp(), 0);
    EXPECT_EQ(history(*bob)[0].status(), OM_CONFERENCE_STATUS_MISSED);
    EXPECT_EQ(counters(*bob)[OM_BADGE_COUNTER_TYPE_LIVE_CONFERENCES], 0);
}

}  // namespace
