// The demonstration conference through the domain layer against the stand-in: a
// core that never logged in starts it from the demonstration's activity, joins it,
// has its voices put on the air by their answers and leaves it; the join's
// failures, the offers and the leave without a media session, the conference lock,
// and a conference joined while the demonstration runs.
#include "core/connection/ConnectionErrors.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "core/handlers/ConferenceMembershipLock.h"
#include "core/handlers/HandlerErrors.h"
#include "core/model/DemoConference.h"
#include "core/model/DemoConferenceActivity.h"
#include "core/model/ShortProfile.h"
#include "tests/core/signalling/SignallingFixture.h"

#include <functional>
#include <set>

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;

// These kinds serve to find the requests in the journal and, for the join and the offers, to
// script their answers.
constexpr int kCreateDemoKind = 13020;
constexpr int kJoinDemoKind = 13021;
constexpr int kLeaveDemoKind = 13022;
constexpr int kDemoOffersKind = 13023;

// Messages carry ids in this binary form, whereas the users of a conference and the live peers are
// keyed by text. Ids must be brought to the same form before they are compared, as the two never
// match for the same id.
std::string wire(const KTGUID& id) {
    return KTGUID::dataWithGUID(id);
}

// Only the Error kind needs a payload; the other kinds used here say everything by themselves.
// Limited to one request, so the start that follows a scripted failure meets a normal server.
ombrel::server::RequestAction once(ombrel::server::RequestAction::Kind kind) {
    ombrel::server::RequestAction action;
    action.kind = kind;
    if (kind == ombrel::server::RequestAction::Kind::Error) {
        action.error.MutableExtension(OMResponseRoot::not_authorized_error_response)
            ->set_message("scripted");
    }
    action.times = 1;
    return action;
}

// What a core of the demonstration is asked and holds; `wait` runs the main queue
// until its condition holds (false when the patience ran out).
class DemoClient {
  public:
    using Wait = std::function<bool(const std::function<bool()>& done)>;

    // The core is kept by reference and must outlive this object. The wait is handed in because
    // each fixture has its own way to run the main queue, and this class serves two of them.
    DemoClient(platform::di::Container& core, Wait wait) : core_(core), wait_(std::move(wait)) {}

    // Starts the demonstration as its button does; the error it is told, if any.
    std::optional<platform::Error> start() {
        DemoConferenceActivity::activityForDemoConference(core_)->switchInto(delegate_);
        return outcome();
    }
    std::optional<platform::Error> leave(const std::shared_ptr<DemoConference>& demo) {
        demo->leave(delegate_);
        return outcome();
    }
    // Dispatches `request` on a new executor of the core, synchronously.
    platform::Error dispatch(const std::shared_ptr<OneWayRequest>& request) {
        // The request runs on the calling thread and reports through this variable, which stays
        // unset on success. Nothing has to be waited for, unlike in start() and leave(), whose
        // outcome comes through the delegate.
        platform::Error error;
        core_.object<RequestExecutor>()->dispatchOneWay(request, &error);
        return error;
    }

    // The demonstration is filed under one fixed identifier instead of its conference id, so the
    // repository holds at most one at a time. Null when none is filed.
    std::shared_ptr<DemoConference> demo() const {
        return std::dynamic_pointer_cast<DemoConference>(
            core_.object<ConferenceRepository>()->conferenceWithId(
                DemoConference::demoConferenceIdentifier()));
    }
    // Looked up by the conference id, not by the fixed key demo() uses. The two can therefore
    // differ: after a failed join the demonstration may still be filed while its media session is
    // no longer registered.
    bool registered(const Conference& conference) const {
        return core_.object<MediaSessionStore>()->isMediaSessionRegistered(*conference.confId());
    }
    KTGUID demoUserId() const { return core_.object<UserSessionHolder>()->demoUserId(); }
    const std::shared_ptr<RecordingRequestDelegate>& delegate() const { return delegate_; }

  private:
    // Called after the request was made, which works as long as the delegate has not been told
    // yet. With two outcomes recorded, it waits for a third; had that one been delivered
    // synchronously, it would be counted in `before` and the wait would run out.
    std::optional<platform::Error> outcome() {
        // The outcome comes on the main queue, which runs only while waiting.
        const std::size_t before = delegate_->count();
        if (!wait_([&] { return delegate_->count() > before; })) {
            // An empty optional means success, so running out of patience has to return an error,
            // one that no expected domain matches.
            return platform::Error("NoAnswer", -1);
        }
        return delegate_->last().error;
    }

    platform::di::Container& core_;
    Wait wait_;
    std::shared_ptr<RecordingRequestDelegate> delegate_ =
        std::make_shared<RecordingRequestDelegate>();
};

// One core that has never logged in, against a stand-in whose media answer at once.
class DemoConferenceTest : public CoreFixture {
  protected:
    void SetUp() override {
        // This and the media factory are put in place before the base's SetUp, so that whatever it
        // creates finds them already there.
        serverMedia = canned;
        container().registerInstance<ConferenceMediaFactory>(
            std::make_shared<ScriptedMediaFactory>(media));
        CoreFixture::SetUp();
    }

    bool eventually(const std::function<bool()>& check, std::chrono::milliseconds patience = 10s) {
        return runUntil(check, patience);
    }
    std::optional<platform::Error> start() { return client.start(); }
    std::optional<platform::Error> leave(const std::shared_ptr<DemoConference>& demo) {
        return client.leave(demo);
    }
    std::vector<ombrel::server::JournalEntry> journalOf(int kind) {
        return server().journal().entriesOfKind(kind);
    }

    std::shared_ptr<CannedServerMedia> canned = std::make_shared<CannedServerMedia>();
    std::shared_ptr<MediaScript> media = std::make_shared<MediaScript>();
    // The patience must outlast the time the core itself allows a silent server. Otherwise the
    // "silence" case would end in the NoAnswer of this test instead of the NoResponse it expects.
    DemoClient client{container(),
                      [this](const std::function<bool()>& done) { return runUntil(done, 20s); }};
};

TEST_F(DemoConferenceTest, ACoreThatNeverLoggedInHearsEveryVoiceOnTheAirAndLeaves) {
    ASSERT_FALSE(object<UserSessionHolder>()->isConnected());
    auto error = start();
    ASSERT_FALSE(error) << error->domain << " " << error->code << " " << error->description;
    auto demo = client.demo();
    ASSERT_TRUE(demo);
    EXPECT_EQ(client.delegate()->last().resultAs<ConferenceResult>()->conference, demo);
    EXPECT_TRUE(demo->audioSession()->isStarted());
    // Kept as text because the server is still asked about this conference and this user after the
    // demonstration has been left.
    const std::string conferenceWire = wire(*demo->confId());
    const KTGUID userId = client.demoUserId();

    // The creation went on a one-shot connection of its own, which is closed.
    auto created = journalOf(kCreateDemoKind);
    ASSERT_EQ(created.size(), 1U);
    EXPECT_EQ(created[0]
                  .request.GetExtension(OMRequestRoot::create_demo_conference_request)
                  .device_type(),
              OM_DEVICE_TYPE_MAC);
    // Waited for, as the connection need not be closed yet when the start is reported.
    EXPECT_TRUE(server().journal().waitUntilClosed(created[0].connectionId));

    // The join names the demonstration's user; the offers go to every voice.
    auto joins = journalOf(kJoinDemoKind);
    ASSERT_EQ(joins.size(), 1U);
    const auto& join = joins[0].request.GetExtension(OMRequestRoot::join_demo_conference_request);
    EXPECT_EQ(join.conference_id(), conferenceWire);
    EXPECT_EQ(join.user_id(), wire(userId));
    EXPECT_EQ(join.device_type(), OM_DEVICE_TYPE_MAC);
    EXPECT_TRUE(join.offer().has_session_description());
    auto offered = journalOf(kDemoOffersKind);
    ASSERT_EQ(offered.size(), 1U);
    const auto& offers =
        offered[0].request.GetExtension(OMRequestRoot::create_demo_conference_offers_request);
    EXPECT_EQ(offers.user_id(), wire(userId));
    // A set, so that a voice offered to twice while another was forgotten gives too small a size
    // and fails the comparison below.
    std::set<std::string> offeredTo;
    for (const auto& offer : offers.offers()) {
        offeredTo.insert(offer.to_peer_id());
    }
    EXPECT_EQ(offeredTo.size(), serverSettings.demoVoices.size());

    // Each voice's answer (41020) puts it on the air, with its own peer live.
    ASSERT_TRUE(eventually([&] {
        return media->livePeers().size() == serverSettings.demoVoices.size() + 1;
    })) << "the master and every voice";
    std::set<std::string> nicknames;
    for (const auto& [idText, user] : demo->users()) {
        SCOPED_TRACE(idText);
        EXPECT_EQ(user->status(), ConferenceUserStatus::kOnAir);
        EXPECT_EQ(user->userType(), ConferenceUser::kDemoUser);
        EXPECT_TRUE(offeredTo.contains(wire(*KTGUID::guidRef(idText))));
        EXPECT_TRUE(media->livePeers().contains(idText));
        nicknames.insert(user->profile()->nickName());
        // The server's view of the same voice: that the client shows it on the air does not prove
        // that its connection was completed on the other side.
        EXPECT_EQ(
            server().demoVoiceConnection(conferenceWire, wire(*KTGUID::guidRef(idText))).state,
            ombrel::server::MasterConnectionState::Connected);
    }
    // Also guards the loop above, which would check nothing if the demonstration had no users: the
    // set would then be empty and differ from these two names.
    EXPECT_EQ(nicknames, (std::set<std::string>{"Ada", "Lin"}));
    EXPECT_EQ(server().masterConnectionState(conferenceWire, wire(userId)),
              ombrel::server::MasterConnectionState::Connected);

    // The leave stops the sound and lets the demonstration go, on both sides.
    error = leave(demo);
    ASSERT_FALSE(error) << error->description;
    // The test's own pointer keeps the object alive after the repository has let it go, so its
    // sound can still be checked.
    EXPECT_FALSE(demo->audioSession()->isStarted());
    EXPECT_EQ(media->liveMedia(), 0);
    EXPECT_FALSE(client.demo());
    EXPECT_FALSE(client.registered(*demo));
    auto leaves = journalOf(kLeaveDemoKind);
    ASSERT_EQ(leaves.size(), 1U);
    EXPECT_EQ(
        leaves[0].request.GetExtension(OMRequestRoot::leave_demo_conference_request).user_id(),
        wire(userId));
    // The leave is reported to the client without a promise that the server has finished, so the
    // server's state is polled until the connection is gone.
    EXPECT_TRUE(eventually([&] {
        return server().masterConnectionState(conferenceWire, wire(userId)) ==
               ombrel::server::MasterConnectionState::Absent;
    }));

    // A second demonstration of the run: another conference, the same user.
    error = start();
    ASSERT_FALSE(error) << error->description;
    auto second = client.demo();
    ASSERT_TRUE(second);
    EXPECT_NE(second->confId(), demo->confId());
    // The journal keeps the requests of the whole test, so the new join is the second entry. Its
    // user id equals that of the first: the core keeps one demonstration user even though it never
    // logged in.
    joins = journalOf(kJoinDemoKind);
    ASSERT_EQ(joins.size(), 2U);
    EXPECT_EQ(joins[1].request.GetExtension(OMRequestRoot::join_demo_conference_request).user_id(),
              wire(userId));
    // An empty optional is converted to false here, meaning that the leave succeeded.
    EXPECT_FALSE(leave(second));
}

// All rows run on the same core, so each start also has to cope with what the previous failure
// left filed.
TEST_F(DemoConferenceTest, EachFailedJoinStopsTheSoundAndLeavesNoRegistration) {
    using Kind = ombrel::server::RequestAction::Kind;
    // `unscript` exists for the media flag, which stays as set until it is put back. The scripted
    // answers are used up by one request and have nothing to undo.
    struct Case {
        const char* name;
        std::function<void()> script;
        std::function<void()> unscript;
        std::string_view domain;
        int code;
        // True where the server had accepted the join before the failure. The last row must have
        // it false, since the part after the loop needs a demonstration that is still filed.
        bool left;  // the joined demonstration is left
    };
    const Case cases[] = {
        {"no master offer", [&] { media->makesOffers = false; }, [&] { media->makesOffers = true; },
         JoinRequestDomain, JoinNoMasterOffer, false},
        {"offers refused", [&] { server().script().set(kDemoOffersKind, once(Kind::Error)); },
         [] {}, RequestErrorDomain, static_cast<int>(RequestError::Rejected), true},
        {"silence", [&] { server().script().set(kJoinDemoKind, once(Kind::Silence)); }, [] {},
         RequestErrorDomain, static_cast<int>(RequestError::NoResponse), false},
        {"a bare answer", [&] { server().script().set(kJoinDemoKind, once(Kind::WrongPayload)); },
         [] {}, RequestErrorDomain, static_cast<int>(RequestError::UnexpectedResponse), false},
        {"error response", [&] { server().script().set(kJoinDemoKind, once(Kind::Error)); }, [] {},
         RequestErrorDomain, static_cast<int>(RequestError::Rejected), false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const std::size_t leavesBefore = journalOf(kLeaveDemoKind).size();
        row.script();
        auto error = start();
        // Undone before any assertion, so a row that ends the test early does not leave the media
        // script changed.
        row.unscript();
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->is(row.domain, row.code))
            << error->domain << " " << error->code << " " << error->description;
        EXPECT_EQ(media->liveMedia(), 0) << "no audio session runs";
        auto demo = client.demo();
        if (row.left) {
            // One leave and not two, although the previous row's demonstration was still filed
            // when this start began. That one had lost its registration, and a leave without a
            // media session sends nothing; the single request belongs to the demonstration just
            // joined.
            EXPECT_EQ(journalOf(kLeaveDemoKind).size(), leavesBefore + 1);
            EXPECT_FALSE(demo);
        } else {
            // Created, and kept until it is left; its sound and registration are gone.
            ASSERT_TRUE(demo);
            EXPECT_FALSE(demo->audioSession()->isStarted());
            EXPECT_FALSE(client.registered(*demo));
        }
    }

    // The last one is still filed: it is left before the next takes its key, and that
    // one runs.
    auto stale = client.demo();
    ASSERT_TRUE(stale);
    auto error = start();
    ASSERT_FALSE(error) << error->description;
    auto demo = client.demo();
    ASSERT_TRUE(demo);
    EXPECT_NE(demo->confId(), stale->confId());
    EXPECT_TRUE(demo->audioSession()->isStarted());
    // Exactly one: the new demonstration runs, and none of the five failed starts has left media
    // behind.
    EXPECT_EQ(media->liveMedia(), 1);
    EXPECT_FALSE(leave(demo));
}

TEST_F(DemoConferenceTest, WithoutAMediaSessionTheOffersFailAndTheLeaveSendsNothing) {
    auto demo = object<DemoConference>();
    // Put together by hand instead of through a join. It has an id, a place in the repository and
    // its core media, but no registered media session, which is the state under test; the
    // assertion below confirms it.
    demo->setConfId(KTGUID::random());
    object<ConferenceRepository>()->addObject(demo);
    demo->initCoreMediaWithUserId(client.demoUserId());
    ASSERT_FALSE(client.registered(*demo));

    auto offers = std::make_shared<CreateDemoConferenceOffersRequest>();
    offers->conference = demo;
    // A random peer and an empty description will do, because the request must fail before
    // anything is sent.
    offers->offers.emplace(KTGUID::random().string(), SdpMessage{});
    platform::Error error = client.dispatch(offers);
    // The error comes from the connection domain, not from an answer: without a registered session
    // there is no connection to carry the offers.
    EXPECT_TRUE(error.is(ConnectionErrorDomain, ConnectionError::NotConnected))
        << error.description;

    auto leave = std::make_shared<LeaveDemoConferenceRequest>();
    leave->conference = demo;
    error = client.dispatch(leave);
    // Unlike the offers, the leave succeeds. Having nothing to tell the server is no failure, and
    // the demonstration is still taken out of the repository.
    EXPECT_FALSE(error.isSet()) << error.description;
    EXPECT_FALSE(demo->audioSession()->isStarted());
    EXPECT_FALSE(client.demo());
    EXPECT_TRUE(journalOf(kDemoOffersKind).empty());
    EXPECT_TRUE(journalOf(kLeaveDemoKind).empty());
}

TEST_F(DemoConferenceTest, TheJoinWaitsForTheConferenceLock) {
    // The mutex is recursive and would let this thread through again, so the test depends on the
    // join taking the lock on another thread. The optional allows the lock to be released midway,
    // and also frees it if an assertion ends the test early.
    std::optional<std::unique_lock<std::recursive_mutex>> held =
        object<ConferenceMembershipLock>()->hold();
    // Called directly, because start() would wait for an outcome that cannot come while the lock
    // is held, and would give up after its 20 seconds.
    DemoConferenceActivity::activityForDemoConference(container())->switchInto(client.delegate());
    // Shows that the creation does not need the lock. It also makes the pause below meaningful: by
    // then the start is under way and has only the join left to try.
    ASSERT_TRUE(server().journal().waitForKind(kCreateDemoKind, 1));
    // Created, and held back at the lock: nothing is joined meanwhile.
    runFor(300ms);
    EXPECT_TRUE(journalOf(kJoinDemoKind).empty());
    EXPECT_EQ(media->liveMedia(), 0);

    held.reset();
    // The first outcome of this test, as the delegate was not used before. It arrives only now,
    // which shows that the start was held back and not refused.
    ASSERT_TRUE(eventually([&] { return client.delegate()->count() == 1; }, 20s));
    ASSERT_TRUE(client.delegate()->last().succeeded());
    EXPECT_EQ(journalOf(kJoinDemoKind).size(), 1U);
    EXPECT_FALSE(leave(client.demo()));
}

// A logged-in core: the demonstration runs as the user, and a conference joined
// meanwhile leaves it first.
class LoggedInDemoConferenceTest : public SignallingFixture {};

TEST_F(LoggedInDemoConferenceTest, AConferenceJoinedDuringTheDemonstrationLeavesItFirst) {
    // It has a delegate of its own, so the outcomes of the demonstration do not count in
    // alice.delegate, and the join further down can be awaited there as the first.
    DemoClient demoClient(
        *alice.core, [this](const std::function<bool()>& done) { return runUntil(done, 20s); });
    // For a logged-in core the demonstration's user is the account itself, so the join and the
    // leave must both carry alice's id.
    EXPECT_EQ(demoClient.demoUserId(), alice.id());
    auto error = demoClient.start();
    ASSERT_FALSE(error) << error->description;
    auto demo = demoClient.demo();
    ASSERT_TRUE(demo);
    auto joins = server().journal().entriesOfKind(kJoinDemoKind);
    ASSERT_EQ(joins.size(), 1U);
    EXPECT_EQ(joins[0].request.GetExtension(OMRequestRoot::join_demo_conference_request).user_id(),
              wire(alice.id()));

    auto conference = createConference(alice, {kBobId});
    ASSERT_TRUE(conference);
    auto join = std::make_shared<JoinConferenceRequest>();
    join->conference = conference;
    dispatch(alice, join);
    ASSERT_TRUE(answered(alice, 1));
    ASSERT_TRUE(alice.delegate->last().succeeded()) << alice.delegate->last().error->description;

    // Read without waiting: the demonstration is left before the other conference is joined, so
    // its leave is in the journal once the join has been reported.
    auto leaves = server().journal().entriesOfKind(kLeaveDemoKind);
    ASSERT_EQ(leaves.size(), 1U);
    const auto& left = leaves[0].request.GetExtension(OMRequestRoot::leave_demo_conference_request);
    EXPECT_EQ(left.conference_id(), wire(*demo->confId()));
    EXPECT_EQ(left.user_id(), wire(alice.id()));
    EXPECT_TRUE(server().journal().entriesOfKind(kLeaveKind).empty())
        << "the demonstration is left by its own leave";
    EXPECT_FALSE(demo->audioSession()->isStarted());
    EXPECT_FALSE(demoClient.demo());
    EXPECT_FALSE(demoClient.registered(*demo));
    EXPECT_TRUE(conference->audioSession()->isStarted());
    // One set of media, that of the joined conference. With the demonstration still running there
    // would be two.
    EXPECT_EQ(aliceMedia->liveMedia(), 1);
}

}  // namespace
}  // namespace ombrel::testing
