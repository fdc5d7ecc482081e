// The join's failures over the stand-in's scripting: each ends with no audio session
// started and no media session registered, and the error it names.
#include "core/connection/ConnectionErrors.h"
#include "core/handlers/HandlerErrors.h"
#include "tests/core/signalling/SignallingFixture.h"

#include <functional>
#include <thread>

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;

class JoinFailuresTest : public SignallingFixture {
  protected:
    static constexpr int kAnyCode = -1000;

    // Alice joins `conference`; the error she is told.
    std::optional<platform::Error> aliceJoins(const std::shared_ptr<Conference>& conference) {
        const std::size_t before = alice.delegate->count();
        auto join = std::make_shared<JoinConferenceRequest>();
        join->conference = conference;
        dispatch(alice, join);
        EXPECT_TRUE(runUntil([&] { return alice.delegate->count() > before; }, 20s));
        if (alice.delegate->count() == before) {
            return platform::Error("NoAnswer", -1);
        }
        return alice.delegate->last().error;
    }
    bool registered(Conference& conference) {
        return alice.object<MediaSessionStore>()->isMediaSessionRegistered(*conference.confId());
    }
};

TEST_F(JoinFailuresTest, EachFailureStopsTheMediaAndLeavesNoRegistration) {
    ombrel::server::RequestAction silence;
    silence.kind = ombrel::server::RequestAction::Kind::Silence;
    silence.times = 1;
    ombrel::server::RequestAction refusal;
    refusal.kind = ombrel::server::RequestAction::Kind::Error;
    refusal.error.MutableExtension(OMResponseRoot::not_authorized_error_response)
        ->set_message("scripted");
    refusal.times = 1;

    struct Case {
        const char* name;
        std::function<void(Conference&)> script;
        std::function<void()> unscript;
        std::string_view domain;
        int code;
    };
    const Case cases[] = {
        {"no master offer", [&](Conference&) { alice.media->makesOffers = false; },
         [&] { alice.media->makesOffers = true; }, JoinRequestDomain, JoinNoMasterOffer},
        // Accepted and closed at once: the connect or the join itself fails.
        {"connections refused", [&](Conference&) { server().script().setRefuseConnections(true); },
         [&] { server().script().setRefuseConnections(false); }, "", kAnyCode},
        {"unusable manager port", [](Conference& conference) { conference.setManagerPort(70000); },
         [] {}, ConnectionErrorDomain, static_cast<int>(ConnectionError::InvalidEndPoint)},
        {"unusable manager host", [](Conference& conference) { conference.setManagerHost(""); },
         [] {}, ConnectionErrorDomain, static_cast<int>(ConnectionError::InvalidEndPoint)},
        {"silence", [&](Conference&) { server().script().set(kJoinKind, silence); }, [] {},
         RequestErrorDomain, static_cast<int>(RequestError::NoResponse)},
        {"error response", [&](Conference&) { server().script().set(kJoinKind, refusal); }, [] {},
         RequestErrorDomain, static_cast<int>(RequestError::Rejected)},
        {"answer without candidates",
         [&](Conference&) {
             server().script().conferences().setJoinAnswersWithoutCandidates(true);
         },
         [&] { server().script().conferences().setJoinAnswersWithoutCandidates(false); },
         JoinRequestDomain, JoinAnswerWithoutCandidates},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        auto conference = createConference(alice, {kBobId});
        ASSERT_TRUE(conference);
        row.script(*conference);
        const std::size_t leavesBefore = server().journal().entriesOfKind(kLeaveKind).size();
        auto error = aliceJoins(conference);
        row.unscript();
        ASSERT_TRUE(error);
        if (row.code != kAnyCode) {
            EXPECT_TRUE(error->is(row.domain, row.code))
                << error->domain << " " << error->code << " " << error->description;
        }
        EXPECT_FALSE(conference->audioSession()->isStarted());
        EXPECT_FALSE(registered(*conference));
        EXPECT_EQ(alice.media->liveMedia(), 0);
        if (row.code == JoinAnswerWithoutCandidates) {
            EXPECT_EQ(server().journal().entriesOfKind(kLeaveKind).size(), leavesBefore + 1)
                << "the joined conference is left";
            EXPECT_FALSE(alice.conference(idOf(*conference)));
        }
    }
}

TEST_F(JoinFailuresTest, AFailedOffersRequestLeavesTheConference) {
    auto conference = createConference(alice, {kBobId});
    ASSERT_TRUE(conference);
    const std::string id = idOf(*conference);
    ASSERT_TRUE(runUntil([&] { return bob.activity(id) != nullptr; }));
    bob.activity(id)->switchInto(bob.delegate);
    ASSERT_TRUE(answered(bob, 1));
    ASSERT_TRUE(bob.delegate->last().succeeded());

    ombrel::server::RequestAction refusal;
    refusal.kind = ombrel::server::RequestAction::Kind::Error;
    refusal.error.MutableExtension(OMResponseRoot::not_authorized_error_response)
        ->set_message("scripted");
    refusal.times = 1;
    server().script().set(kOffersKind, refusal);
    auto error = aliceJoins(conference);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->is(RequestErrorDomain, RequestError::Rejected)) << error->description;
    EXPECT_TRUE(server().journal().waitForKind(kLeaveKind, 1));
    EXPECT_FALSE(conference->audioSession()->isStarted());
    EXPECT_FALSE(registered(*conference));
    EXPECT_FALSE(alice.conference(id));
}

}  // namespace
}  // namespace ombrel::testing
